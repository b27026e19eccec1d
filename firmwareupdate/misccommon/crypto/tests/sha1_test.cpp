#include "misccommon/crypto/sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <string>

#include "test_bytes.h"

namespace MiscCommon {
namespace {

using test::Ascii;
using test::Hex;

std::vector<uint8_t> ToVector(const Sha1Digest& digest) {
  return {digest.begin(), digest.end()};
}

TEST(Sha1, MatchesPublishedVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 60));
    EXPECT_EQ(ToVector(Sha1Hash(Ascii(c.message))), Hex(c.digest));
  }
}

// Every message length around the padding boundaries (55, 56, 63, 64 ...), fed in uneven pieces,
// against OpenSSL.
TEST(Sha1, IncrementalFeedingMatchesOpenSsl) {
  test::RandomBytes random(1);
  Sha1 sha;
  for (size_t size = 0; size <= 200; ++size) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> message = random.Next(size);
    std::vector<uint8_t> expected(SHA_DIGEST_LENGTH);
    SHA1(message.data(), message.size(), expected.data());

    std::span<const uint8_t> rest(message);
    while (!rest.empty()) {
      const size_t piece = std::min(rest.size(), random.Size(0, 70));
      sha.Update(rest.first(piece));
      rest = rest.subspan(piece);
    }
    EXPECT_EQ(ToVector(sha.Final()), expected);  // Final also starts the next message afresh
  }
}

TEST(HmacSha1, MatchesRfc2202Vectors) {
  struct Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    const char* mac;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(20, 0x0B), Ascii("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Ascii("Jefe"), Ascii("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::vector<uint8_t>(20, 0xAA), std::vector<uint8_t>(50, 0xDD), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<uint8_t>(50, 0xCD),
       "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::vector<uint8_t>(20, 0x0C), Ascii("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::vector<uint8_t>(80, 0xAA), Ascii("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::vector<uint8_t>(80, 0xAA),
       Ascii("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(ToVector(HmacSha1(cases[i].key, cases[i].data)), Hex(cases[i].mac));
  }
}

// Key sizes on both sides of the block size, including the session's 16-byte key and 48- and
// 264-byte messages.
TEST(HmacSha1, MatchesOpenSslAcrossKeySizes) {
  test::RandomBytes random(2);
  for (size_t keySize : {0, 1, 16, 20, 63, 64, 65, 128, 300}) {
    for (size_t messageSize : {0, 48, 64, 264}) {
      SCOPED_TRACE(testing::Message() << "key " << keySize << " message " << messageSize);
      const std::vector<uint8_t> key = random.Next(keySize);
      const std::vector<uint8_t> message = random.Next(messageSize);
      std::vector<uint8_t> expected(EVP_MAX_MD_SIZE);
      unsigned int length = 0;
      const uint8_t none = 0;  // OpenSSL wants a key pointer even for an empty key
      HMAC(EVP_sha1(), key.empty() ? &none : key.data(), static_cast<int>(key.size()), message.data(),
           message.size(), expected.data(), &length);
      expected.resize(length);
      EXPECT_EQ(ToVector(HmacSha1(key, message)), expected);
    }
  }
}

}  // namespace
}  // namespace MiscCommon
