#include "ecc_p521_blob.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cng_known_answers.h"

namespace platform::host {
namespace {

using cng_test::Hex;

EccP521Key KeyA() {
  EccP521Key key;
  const auto copy = [](std::string_view hex, P521Value& value) {
    const std::vector<uint8_t> bytes = Hex(hex);
    std::copy(bytes.begin(), bytes.end(), value.begin());
  };
  copy(cng_test::kKeyAX, key.x);
  copy(cng_test::kKeyAY, key.y);
  copy(cng_test::kKeyAD, key.d);
  return key;
}

TEST(EccP521Blob, BuildsCngLayoutWithMagicLengthAndBigEndianValues) {
  EXPECT_EQ(BuildEccPublicBlob(KeyA()), cng_test::PublicBlobA());
  EXPECT_EQ(BuildEccPrivateBlob(KeyA()), cng_test::PrivateBlobA());

  const std::vector<uint8_t> blob = BuildEccPrivateBlob(KeyA());
  ASSERT_EQ(blob.size(), 8u + 3 * 66);
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 8), Hex("45434b3642000000"));  // "ECK6", 66
  EXPECT_EQ(blob[8 + 66 + 66], 0x00);  // d's leading byte: values keep their leading zeros
  EXPECT_EQ(blob.back(), 0x8a);
}

TEST(EccP521Blob, ParsesWhatItBuilds) {
  EccP521Key parsed;
  ASSERT_TRUE(ParseEccPrivateBlob(cng_test::PrivateBlobA(), parsed));
  EXPECT_EQ(parsed.x, KeyA().x);
  EXPECT_EQ(parsed.y, KeyA().y);
  EXPECT_EQ(parsed.d, KeyA().d);
  EccP521Key publicOnly;
  ASSERT_TRUE(ParseEccPublicBlob(cng_test::PublicBlobA(), publicOnly));
  EXPECT_EQ(publicOnly.y, KeyA().y);
}

TEST(EccP521Blob, RefusesWrongMagicLengthOrSize) {
  const std::vector<uint8_t> publicBlob = cng_test::PublicBlobA();
  const std::vector<uint8_t> privateBlob = cng_test::PrivateBlobA();
  auto withByte = [](std::vector<uint8_t> blob, size_t offset, uint8_t value) {
    blob[offset] = value;
    return blob;
  };
  auto resized = [](std::vector<uint8_t> blob, size_t size) {
    blob.resize(size);
    return blob;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> blob;
    bool isPrivate;
  } cases[] = {
      {"private magic as public", privateBlob, false},
      {"public magic as private", publicBlob, true},
      {"ECDSA public magic", withByte(publicBlob, 1, 0x53), false},
      {"cbKey 48 (P-384)", withByte(publicBlob, 4, 48), false},
      {"one byte short", resized(publicBlob, publicBlob.size() - 1), false},
      {"one byte extra", resized(privateBlob, privateBlob.size() + 1), true},
      {"header only", resized(privateBlob, 8), true},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    EccP521Key key;
    const bool parsed = c.isPrivate ? ParseEccPrivateBlob(c.blob, key) : ParseEccPublicBlob(c.blob, key);
    EXPECT_FALSE(parsed) << c.name;
  }
}

}  // namespace
}  // namespace platform::host
