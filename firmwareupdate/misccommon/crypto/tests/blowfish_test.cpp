#include "misccommon/crypto/blowfish.h"

#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED  // the word-level BF_ calls are what a cross-check needs
#include <openssl/blowfish.h>

#include <memory>

#include "base/byte_reader.h"
#include "test_bytes.h"

namespace MiscCommon {
namespace {

using test::Hex;

// Published vectors write a block as one big-endian 64-bit value: left word, then right word.
// In this cipher's memory order each word is little-endian.
std::vector<uint8_t> BlockBytes(uint64_t block) {
  std::vector<uint8_t> bytes(8);
  for (size_t i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(block >> (32 + 8 * i));
    bytes[4 + i] = static_cast<uint8_t>(block >> (8 * i));
  }
  return bytes;
}

// Encipher, check against the vector, decipher, check the plain text comes back.
void ExpectVector(std::span<const uint8_t> key, uint64_t plain, uint64_t cipher) {
  auto context = std::make_unique<BlowfishContext>();
  ASSERT_TRUE(BlowfishInitialize(context.get(), key));
  std::vector<uint8_t> block = BlockBytes(plain);
  ASSERT_TRUE(BlowfishEncipher(context.get(), block));
  EXPECT_EQ(block, BlockBytes(cipher));
  ASSERT_TRUE(BlowfishDecipher(context.get(), block));
  EXPECT_EQ(block, BlockBytes(plain));
}

// Eric Young's ECB vectors (key, plain, cipher).
TEST(Blowfish, MatchesEricYoungVectors) {
  struct Case {
    const char* key;
    uint64_t plain;
    uint64_t cipher;
  };
  const Case cases[] = {
      {"0000000000000000", 0x0000000000000000, 0x4EF997456198DD78},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
      {"3000000000000000", 0x1000000000000001, 0x7D856F9A613063F2},
      {"1111111111111111", 0x1111111111111111, 0x2466DD878B963C9D},
      {"0123456789ABCDEF", 0x1111111111111111, 0x61F9C3802281B096},
      {"1111111111111111", 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
      {"FEDCBA9876543210", 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
      {"7CA110454A1A6E57", 0x01A1D6D039776742, 0x59C68245EB05282B},
      {"0131D9619DC1376E", 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
      {"07A1133E4A0B2686", 0x0248D43806F67172, 0x1730E5778BEA1DA4},
      {"3849674C2602319E", 0x51454B582DDF440A, 0xA25E7856CF2651EB},
      {"04B915BA43FEB5B6", 0x42FD443059577FA2, 0x353882B109CE8F1A},
      {"0113B970FD34F2CE", 0x059B5E0851CF143A, 0x48F4D0884C379918},
      {"0170F175468FB5E6", 0x0756D8E0774761D2, 0x432193B78951FC98},
      {"43297FAD38E373FE", 0x762514B829BF486A, 0x13F04154D69D1AE5},
      {"07A7137045DA2A16", 0x3BDD119049372802, 0x2EEDDA93FFD39C79},
      {"04689104C2FD3B2F", 0x26955F6835AF609A, 0xD887E0393C2DA6E3},
      {"37D06BB516CB7546", 0x164D5E404F275232, 0x5F99D04F5B163969},
      {"1F08260D1AC2465E", 0x6B056E18759F5CCA, 0x4A057A3B24D3977B},
      {"584023641ABA6176", 0x004BD6EF09176062, 0x452031C1E4FADA8E},
      {"025816164629B007", 0x480D39006EE762F2, 0x7555AE39F59B87BD},
      {"49793EBC79B3258F", 0x437540C8698F3CFA, 0x53C55F9CB49FC019},
      {"4FB05E1515AB73A7", 0x072D43A077075292, 0x7A8E7BFA937E89A3},
      {"49E95D6D4CA229BF", 0x02FE55778117F12A, 0xCF9C5D7A4986ADB5},
      {"018310DC409B26D6", 0x1D9D5C5018F728C2, 0xD1ABB290658BC778},
      {"1C587F1C13924FEF", 0x305532286D6F295A, 0x55CB3774D13EF201},
      {"0101010101010101", 0x0123456789ABCDEF, 0xFA34EC4847B268B2},
      {"1F1F1F1F0E0E0E0E", 0x0123456789ABCDEF, 0xA790795108EA3CAE},
      {"E0FEE0FEF1FEF1FE", 0x0123456789ABCDEF, 0xC39E072D9FAC631D},
      {"0000000000000000", 0xFFFFFFFFFFFFFFFF, 0x014933E0CDAFF6E4},
      {"FFFFFFFFFFFFFFFF", 0x0000000000000000, 0xF21E9A77B71C49BC},
      {"0123456789ABCDEF", 0x0000000000000000, 0x245946885754369A},
      {"FEDCBA9876543210", 0xFFFFFFFFFFFFFFFF, 0x6B5C5A9C5D9E0A5A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ExpectVector(Hex(c.key), c.plain, c.cipher);
  }
}

// Schneier's variable-key-length vectors: prefixes of one 24-byte key. Standard Blowfish uses
// every key byte; this cipher stops at 16, so lengths 17 to 24 give the 16-byte result.
TEST(Blowfish, KeyLengthIsCappedAtSixteenBytes) {
  const std::vector<uint8_t> key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const uint64_t plain = 0xFEDCBA9876543210;
  const uint64_t expected[16] = {
      0xF9AD597C49DB005E, 0xE91D21C1D961A6D6, 0xE9C2B70A1BC65CF3, 0xBE1E639408640F05,
      0xB39E44481BDB1E6E, 0x9457AA83B1928C0D, 0x8BB77032F960629D, 0xE87A244E2CC85E82,
      0x15750E7A4F4EC577, 0x122BA70B3AB64AE0, 0x3A833C9AFFC537F6, 0x9409DA87A90F6BF2,
      0x884F80625060B8B4, 0x1F85031C19E11968, 0x79D9373A714CA34F, 0x93142887EE3BE15C,
  };
  for (size_t length = 1; length <= key.size(); ++length) {
    SCOPED_TRACE(length);
    ExpectVector(std::span(key).first(length), plain, expected[std::min<size_t>(length, 16) - 1]);
  }
}

// OpenSSL's BF_encrypt works on the (left, right) words; reading them little-endian from memory
// gives this cipher's byte order.
TEST(Blowfish, RunsOfBlocksMatchOpenSsl) {
  test::RandomBytes random(3);
  auto context = std::make_unique<BlowfishContext>();
  for (size_t blockCount : {1, 2, 3, 4, 7, 64, 513}) {
    const std::vector<uint8_t> key = random.Next(random.Size(1, 40));
    SCOPED_TRACE(testing::Message() << blockCount << " blocks, key of " << key.size());
    ASSERT_TRUE(BlowfishInitialize(context.get(), key));
    BF_KEY reference;
    BF_set_key(&reference, static_cast<int>(std::min<size_t>(key.size(), 16)), key.data());

    const std::vector<uint8_t> plain = random.Next(8 * blockCount);
    std::vector<uint8_t> expected = plain;
    for (size_t offset = 0; offset < expected.size(); offset += 8) {
      BF_LONG words[2];
      for (size_t w = 0; w < 2; ++w) {
        words[w] = base::ReadU32At(expected, offset + 4 * w).value();
      }
      BF_encrypt(words, &reference);
      for (size_t w = 0; w < 2; ++w) {
        for (size_t b = 0; b < 4; ++b) {
          expected[offset + 4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
        }
      }
    }

    std::vector<uint8_t> data = plain;
    ASSERT_TRUE(BlowfishEncipher(context.get(), data));
    EXPECT_EQ(data, expected);
    ASSERT_TRUE(BlowfishDecipher(context.get(), data));
    EXPECT_EQ(data, plain);
  }
}

TEST(Blowfish, WordCallsAgreeWithBlockCalls) {
  auto context = std::make_unique<BlowfishContext>();
  ASSERT_TRUE(BlowfishInitialize(context.get(), Hex("0123456789ABCDEF")));
  uint32_t left = 0x11111111, right = 0x11111111;
  BlowfishEncipherWords(*context, left, right);
  EXPECT_EQ((uint64_t{left} << 32) | right, 0x61F9C3802281B096u);
  BlowfishDecipherWords(*context, left, right);
  EXPECT_EQ(left, 0x11111111u);
  EXPECT_EQ(right, 0x11111111u);
}

TEST(Blowfish, RejectsMissingContextEmptyKeyAndPartialBlocks) {
  auto context = std::make_unique<BlowfishContext>();
  const std::vector<uint8_t> key = Hex("0123456789ABCDEF");
  EXPECT_FALSE(BlowfishInitialize(nullptr, key));
  EXPECT_FALSE(BlowfishInitialize(context.get(), {}));
  ASSERT_TRUE(BlowfishInitialize(context.get(), key));

  for (size_t size : {0, 1, 7, 9, 12}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> data(size, 0x5A);
    EXPECT_FALSE(BlowfishEncipher(context.get(), data));
    EXPECT_FALSE(BlowfishDecipher(context.get(), data));
    EXPECT_EQ(data, std::vector<uint8_t>(size, 0x5A));
  }
  std::vector<uint8_t> block(8, 0x5A);
  EXPECT_FALSE(BlowfishEncipher(nullptr, block));
  EXPECT_FALSE(BlowfishDecipher(nullptr, block));
  EXPECT_EQ(block, std::vector<uint8_t>(8, 0x5A));
}

}  // namespace
}  // namespace MiscCommon
