#include <gtest/gtest.h>

#include "cng_known_answers.h"
#include "platform/host/host_cng.h"

namespace platform::host {
namespace {

using cng_test::Hex;

constexpr AesChaining kChainings[] = {AesChaining::ProviderDefault, AesChaining::Cbc};

TEST(HostCngAes, MatchesKnownAnswersBothWaysInEitherChainingMode) {
  HostCng cng;
  for (const AesChaining chaining : kChainings) {
    for (const auto& c : cng_test::kAesCbcCases) {
      SCOPED_TRACE(c.name);
      const std::vector<uint8_t> key = Hex(c.key), iv = Hex(c.iv), plain = Hex(c.plain), cipher = Hex(c.cipher);
      std::vector<uint8_t> sized, encrypted, decrypted;
      ASSERT_EQ(cng.AesEncrypt(chaining, key, iv, c.padding, plain, sized, true), kStatusSuccess);
      EXPECT_EQ(sized.size(), cipher.size());
      ASSERT_EQ(cng.AesEncrypt(chaining, key, iv, c.padding, plain, encrypted), kStatusSuccess);
      EXPECT_EQ(encrypted, cipher);
      ASSERT_EQ(cng.AesDecrypt(chaining, key, iv, c.padding, cipher, decrypted), kStatusSuccess);
      EXPECT_EQ(decrypted, plain);
    }
  }
}

TEST(HostCngAes, PaddedRoundTripOfEveryLengthAroundTheBlocks) {
  HostCng cng;
  const std::vector<uint8_t> key(32, 0x5A), iv(16, 0xA5);
  for (size_t length = 0; length <= 49; ++length) {
    std::vector<uint8_t> plain(length), cipher, back;
    for (size_t i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, true, plain, cipher), kStatusSuccess);
    EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
    ASSERT_EQ(cng.AesDecrypt(AesChaining::Cbc, key, iv, true, cipher, back), kStatusSuccess);
    EXPECT_EQ(back, plain) << length;
  }
}

TEST(HostCngAes, UnpaddedTextOfPartialBlockFailsWithInvalidBufferSize) {
  HostCng cng;
  const std::vector<uint8_t> key(32), iv(16), partial(20);
  std::vector<uint8_t> output;
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, false, partial, output), kStatusInvalidBufferSize);
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, false, partial, output, true), kStatusInvalidBufferSize);
  EXPECT_EQ(cng.AesDecrypt(AesChaining::Cbc, key, iv, false, partial, output), kStatusInvalidBufferSize);
  EXPECT_EQ(cng.AesDecrypt(AesChaining::Cbc, key, iv, true, partial, output), kStatusInvalidBufferSize);
}

// Deciphers a block whose plain text ends in `tail` and asks for the padding to be removed.
NtStatus DecryptWithTail(std::vector<uint8_t> tail) {
  HostCng cng;
  const std::vector<uint8_t> key(16, 1), iv(16, 2);
  std::vector<uint8_t> plain(16, 0x10), cipher, output;
  std::copy(tail.begin(), tail.end(), plain.end() - static_cast<std::ptrdiff_t>(tail.size()));
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, false, plain, cipher), kStatusSuccess);
  return cng.AesDecrypt(AesChaining::Cbc, key, iv, true, cipher, output);
}

TEST(HostCngAes, MalformedPaddingFailsWithDataError) {
  EXPECT_EQ(DecryptWithTail({0x00}), kStatusDataError);
  EXPECT_EQ(DecryptWithTail({0x11}), kStatusDataError);
  EXPECT_EQ(DecryptWithTail({0x0F, 0x10}), kStatusDataError);     // every pad byte is checked
  EXPECT_EQ(DecryptWithTail({0x03, 0x02, 0x03}), kStatusDataError);
  EXPECT_EQ(DecryptWithTail({0x10}), kStatusSuccess);  // a whole block of padding
  std::vector<uint8_t> output;
  HostCng cng;
  EXPECT_EQ(cng.AesDecrypt(AesChaining::Cbc, std::vector<uint8_t>(16), {}, true, {}, output), kStatusDataError);
}

TEST(HostCngAes, RefusesKeysAndIvsOfOtherSizes) {
  HostCng cng;
  const std::vector<uint8_t> block(16);
  std::vector<uint8_t> output;
  for (const size_t keySize : {0, 8, 15, 17, 31, 33, 64}) {
    EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, std::vector<uint8_t>(keySize), block, true, block, output),
              kStatusInvalidParameter)
        << keySize;
  }
  for (const size_t ivSize : {1, 8, 15, 17, 32}) {
    EXPECT_EQ(cng.AesDecrypt(AesChaining::Cbc, block, std::vector<uint8_t>(ivSize), false, block, output),
              kStatusInvalidParameter)
        << ivSize;
  }
}

TEST(HostCngAes, NoIvIsTheZeroBlock) {
  HostCng cng;
  const std::vector<uint8_t> key = Hex(cng_test::kNistAes256Key), plain = Hex(cng_test::kNistPlain);
  std::vector<uint8_t> withoutIv, withZeroIv;
  ASSERT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, {}, true, plain, withoutIv), kStatusSuccess);
  ASSERT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, std::vector<uint8_t>(16), true, plain, withZeroIv), kStatusSuccess);
  EXPECT_EQ(withoutIv, withZeroIv);
}

TEST(HostCngAes, PropertiesAreThoseOfThePrimitiveProvider) {
  HostCng cng;
  for (const AesChaining chaining : kChainings) {
    uint32_t blockLength = 0, maxKeyBits = 0;
    ASSERT_EQ(cng.AesProperties(chaining, blockLength, maxKeyBits), kStatusSuccess);
    EXPECT_EQ(blockLength, 16u);
    EXPECT_EQ(maxKeyBits, 256u);
  }
}

TEST(HostCngRandom, FillsEachRequestWithFreshBytes) {
  HostCng cng;
  std::vector<uint8_t> first(32), second(32);
  ASSERT_EQ(cng.GenerateRandom(first), kStatusSuccess);
  ASSERT_EQ(cng.GenerateRandom(second), kStatusSuccess);
  EXPECT_NE(first, second);
  EXPECT_NE(first, std::vector<uint8_t>(32));
  EXPECT_EQ(cng.GenerateRandom({}), kStatusSuccess);
}

}  // namespace
}  // namespace platform::host
