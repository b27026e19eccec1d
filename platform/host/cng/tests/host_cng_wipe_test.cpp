// Secrets do not stay behind in memory the CNG port lets go of. This binary replaces the global
// operator new and delete so that a test can see a block's bytes at the moment it is freed, and
// OpenSSL's default properties are set to match no provider so that AES fails for real.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/host/host_cng.h"

namespace {

// The watched block and a copy of its first bytes as it was freed. Plain globals: operator
// delete must not allocate.
struct FreedBlock {
  const void* block = nullptr;
  size_t size = 0;
  bool freed = false;
  std::array<uint8_t, 256> bytes{};
};
FreedBlock g_watched;

void CopyIfWatched(void* block) {
  if (block == nullptr || block != g_watched.block) return;
  std::memcpy(g_watched.bytes.data(), block, std::min(g_watched.size, g_watched.bytes.size()));
  g_watched.freed = true;
  g_watched.block = nullptr;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  CopyIfWatched(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  CopyIfWatched(block);
  std::free(block);
}

namespace platform::host {
namespace {

// While it lives, OpenSSL finds no implementation of any algorithm.
class NoCipherProvider {
 public:
  NoCipherProvider() { set_ = EVP_set_default_properties(nullptr, "provider=no-such-provider") == 1; }
  ~NoCipherProvider() { EVP_set_default_properties(nullptr, ""); }
  bool set() const { return set_; }

 private:
  bool set_ = false;
};

TEST(HostCngWipe, FailedEncryptionWipesThePlainTextFromTheOutputsStorage) {
  HostCng cng;
  const std::vector<uint8_t> key(32, 0x5A), iv(16, 0xA5), plain(48, 0xC3);
  std::vector<uint8_t> output;
  {
    NoCipherProvider noProvider;
    ASSERT_TRUE(noProvider.set());
    ASSERT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, true, plain, output), kStatusUnsuccessful);
  }
  EXPECT_TRUE(output.empty());
  ASSERT_GE(output.capacity(), plain.size());
  g_watched = FreedBlock{output.data(), output.capacity()};
  std::vector<uint8_t>().swap(output);
  ASSERT_TRUE(g_watched.freed);
  const auto end = g_watched.bytes.begin() + static_cast<std::ptrdiff_t>(plain.size());
  EXPECT_EQ(std::count(g_watched.bytes.begin(), end, 0xC3), 0);

  // AES is back: the same call succeeds.
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, true, plain, output), kStatusSuccess);
}

}  // namespace
}  // namespace platform::host
