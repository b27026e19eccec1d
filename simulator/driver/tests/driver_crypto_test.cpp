// The driver's Blowfish deciphers a run of blocks two at a time over OpenSSL's key schedule; it
// must give what OpenSSL's own block function gives, for every run length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver_crypto.h"

namespace simulator::driver::crypto {
namespace {

using Bytes = std::vector<uint8_t>;

// A published vector (key and plaintext all zero bytes: 4EF99745 6198DD78), as two little-endian words.
TEST(DriverBlowfish, DeciphersTheKnownAnswerInEveryPosition) {
  const Bytes key(8, 0);
  const Bytes cipherBlock{0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61};
  for (size_t blocks : {1, 3, 4, 5, 9}) {
    Bytes data;
    for (size_t b = 0; b < blocks; ++b) data.insert(data.end(), cipherBlock.begin(), cipherBlock.end());
    Blowfish(key).Decipher(data);
    EXPECT_EQ(data, Bytes(blocks * 8, 0)) << blocks << " blocks";
  }
}

TEST(DriverBlowfish, UndoesOpenSslsEncipherForAnyRunLength) {
  const Bytes key{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const Blowfish cipher(key);
  for (size_t blocks = 1; blocks <= 9; ++blocks) {
    Bytes plain(blocks * 8);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 37 + blocks);
    Bytes data = plain;
    cipher.Encipher(data);
    ASSERT_NE(data, plain);
    cipher.Decipher(data);
    EXPECT_EQ(data, plain) << blocks << " blocks";
  }
}

}  // namespace
}  // namespace simulator::driver::crypto
