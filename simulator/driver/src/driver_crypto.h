// The driver's cryptography, through OpenSSL only: nothing here shares code with the program's
// own implementation, so a symmetric mistake there shows as a failed session.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace simulator::driver::crypto {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t count);
uint32_t RandomWord();

Bytes Sha1(std::span<const uint8_t> data);
Bytes Sha512(std::span<const uint8_t> data);
Bytes HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data);

// Group of RFC 2409 (Second Oakley Group, 1024 bits), generator 2. Numbers travel as 132-byte
// little-endian integers (33 words, least significant first).
inline constexpr size_t kDhNumberBytes = 132;
struct DhKey {
  Bytes privateExponent;  // big-endian
  Bytes publicValue;      // 132 bytes, little-endian
};
DhKey GenerateDhKey();
// peer^x mod p as 132 little-endian bytes; empty when `peer` is not in [2, p - 2].
Bytes DhSharedSecret(const DhKey& own, std::span<const uint8_t> peerLittleEndian);

// Blowfish with the standard key schedule; each 8-byte block is two little-endian words, left
// word first. `data` must be a whole number of blocks.
class Blowfish {
 public:
  explicit Blowfish(std::span<const uint8_t> key);
  ~Blowfish();
  Blowfish(const Blowfish&) = delete;
  Blowfish& operator=(const Blowfish&) = delete;
  void Encipher(std::span<uint8_t> data) const;
  void Decipher(std::span<uint8_t> data) const;

 private:
  struct Schedule;
  std::unique_ptr<Schedule> schedule_;
};

// ECDH on P-521 with CNG's ECCPUBLICBLOB: {magic 0x354B4345, cbKey 66} + X + Y big-endian.
inline constexpr uint32_t kEcdhP521PublicMagic = 0x354B4345;
inline constexpr uint32_t kP521KeyBytes = 66;
class EcdhP521Key {
 public:
  EcdhP521Key();  // a fresh key pair (check valid())
  ~EcdhP521Key();
  EcdhP521Key(const EcdhP521Key&) = delete;
  EcdhP521Key& operator=(const EcdhP521Key&) = delete;
  bool valid() const;
  Bytes PublicBlob() const;
  // CNG's KDF "HASH" with SHA-512: SHA-512 over the big-endian shared x-coordinate. Empty when
  // the peer's blob is malformed or not on the curve.
  Bytes DeriveSha512(std::span<const uint8_t> peerPublicBlob) const;

 private:
  struct Pair;
  std::unique_ptr<Pair> pair_;
};

// AES-256-CBC. Empty result on failure (bad key or IV length, bad padding, a ragged input
// without padding).
bool AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pkcs7,
                   std::span<const uint8_t> input, Bytes& output);
bool AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pkcs7,
                   std::span<const uint8_t> input, Bytes& output);

}  // namespace simulator::driver::crypto
