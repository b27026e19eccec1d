#include <gtest/gtest.h>

#include <algorithm>

#include "cng_known_answers.h"
#include "platform/host/host_cng.h"

namespace platform::host {
namespace {

using cng_test::Hex;

TEST(HostCngEcdh, DerivesTheKnownSha512OfTheAgreedSecretFromBothSides) {
  HostCng cng;
  std::vector<uint8_t> fromA, fromB;
  ASSERT_EQ(cng.DeriveSharedSecretSha512(cng_test::PrivateBlobA(), cng_test::PublicBlobB(), fromA), kStatusSuccess);
  ASSERT_EQ(cng.DeriveSharedSecretSha512(cng_test::PrivateBlobB(), cng_test::PublicBlobA(), fromB), kStatusSuccess);
  EXPECT_EQ(fromA, Hex(cng_test::kAgreedSecretSha512));
  EXPECT_EQ(fromB, fromA);
}

TEST(HostCngEcdh, GeneratedPairsExportCngBlobsAndAgree) {
  HostCng cng;
  std::vector<uint8_t> publicA, privateA, publicB, privateB;
  ASSERT_EQ(cng.GenerateEcdhP521KeyPair(publicA, privateA), kStatusSuccess);
  ASSERT_EQ(cng.GenerateEcdhP521KeyPair(publicB, privateB), kStatusSuccess);

  ASSERT_EQ(publicA.size(), 8u + 2 * 66);
  ASSERT_EQ(privateA.size(), 8u + 3 * 66);
  EXPECT_EQ(std::vector<uint8_t>(publicA.begin(), publicA.begin() + 8), Hex("45434b3542000000"));
  EXPECT_EQ(std::vector<uint8_t>(privateA.begin(), privateA.begin() + 8), Hex("45434b3642000000"));
  EXPECT_TRUE(std::equal(publicA.begin() + 8, publicA.end(), privateA.begin() + 8));  // same X, Y
  EXPECT_NE(publicA, publicB);

  std::vector<uint8_t> fromA, fromB, withOther;
  ASSERT_EQ(cng.DeriveSharedSecretSha512(privateA, publicB, fromA), kStatusSuccess);
  ASSERT_EQ(cng.DeriveSharedSecretSha512(privateB, publicA, fromB), kStatusSuccess);
  ASSERT_EQ(cng.DeriveSharedSecretSha512(privateA, cng_test::PublicBlobA(), withOther), kStatusSuccess);
  EXPECT_EQ(fromA.size(), 64u);
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, withOther);
}

TEST(HostCngEcdh, InvalidBlobsAndPointsFailWithoutASecret) {
  auto changed = [](std::vector<uint8_t> blob, size_t offset, uint8_t value) {
    blob[offset] = value;
    return blob;
  };
  auto resized = [](std::vector<uint8_t> blob, size_t size) {
    blob.resize(size);
    return blob;
  };
  const std::vector<uint8_t> own = cng_test::PrivateBlobA(), peer = cng_test::PublicBlobB();
  const size_t lastOfY = 8 + 2 * 66 - 1, firstOfD = 8 + 2 * 66;
  // d of key B with the public point of key A: a pair that does not belong together.
  std::vector<uint8_t> mismatched = own;
  const std::vector<uint8_t> dOfB = Hex(cng_test::kKeyBD);
  std::copy(dOfB.begin(), dOfB.end(), mismatched.begin() + firstOfD);
  std::vector<uint8_t> zeroD = own;
  std::fill(zeroD.begin() + firstOfD, zeroD.end(), 0);

  const struct {
    const char* name;
    std::vector<uint8_t> own, peer;
  } cases[] = {
      {"own blob is public", cng_test::PublicBlobA(), peer},
      {"peer blob is private", own, cng_test::PrivateBlobB()},
      {"peer magic of P-384", own, changed(peer, 3, 0x33)},
      {"own cbKey 65", changed(own, 4, 65), peer},
      {"peer one byte short", own, resized(peer, peer.size() - 1)},
      {"own empty", {}, peer},
      {"peer point off the curve", own, changed(peer, lastOfY, peer[lastOfY] ^ 1)},
      {"peer point at X = Y = 0", own, resized(resized(peer, 8), peer.size())},
      {"own d does not match its point", mismatched, peer},
      {"own d is zero", zeroD, peer},
  };
  HostCng cng;
  for (const auto& c : cases) {
    std::vector<uint8_t> secret;
    EXPECT_EQ(cng.DeriveSharedSecretSha512(c.own, c.peer, secret), kStatusInvalidParameter) << c.name;
    EXPECT_TRUE(secret.empty()) << c.name;
  }
}

}  // namespace
}  // namespace platform::host
