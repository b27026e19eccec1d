// The legacy BF_* interface is the only Blowfish in OpenSSL 3 that needs no legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "driver_crypto.h"

#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>

#include "base/byte_reader.h"

namespace simulator::driver::crypto {
namespace {

struct BnFree {
  void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

Bytes Digest(const EVP_MD* md, std::span<const uint8_t> data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1) return {};
  out.resize(length);
  return out;
}

BnPtr FromLittleEndian(std::span<const uint8_t> bytes) {
  return BnPtr(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

Bytes ToLittleEndian(const BIGNUM* n, size_t width) {
  Bytes out(width);
  if (BN_bn2lebinpad(n, out.data(), static_cast<int>(width)) < 0) return {};
  return out;
}

uint32_t LoadLe(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLe(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes RandomBytes(size_t count) {
  Bytes out(count);
  if (count != 0) RAND_bytes(out.data(), static_cast<int>(count));
  return out;
}

uint32_t RandomWord() {
  Bytes bytes = RandomBytes(4);
  return LoadLe(bytes.data());
}

Bytes Sha1(std::span<const uint8_t> data) { return Digest(EVP_sha1(), data); }
Bytes Sha512(std::span<const uint8_t> data) { return Digest(EVP_sha512(), data); }

Bytes HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length) ==
      nullptr) {
    return {};
  }
  out.resize(length);
  return out;
}

DhKey GenerateDhKey() {
  DhKey key;
  key.privateExponent = RandomBytes(20);
  key.privateExponent[0] |= 0x80;  // a full 160-bit exponent
  BnPtr prime(BN_get_rfc2409_prime_1024(nullptr));
  BnPtr exponent(BN_bin2bn(key.privateExponent.data(), static_cast<int>(key.privateExponent.size()), nullptr));
  BnPtr generator(BN_new());
  BnPtr result(BN_new());
  std::unique_ptr<BN_CTX, BnCtxFree> context(BN_CTX_new());
  BN_set_word(generator.get(), 2);
  BN_mod_exp(result.get(), generator.get(), exponent.get(), prime.get(), context.get());
  key.publicValue = ToLittleEndian(result.get(), kDhNumberBytes);
  return key;
}

Bytes DhSharedSecret(const DhKey& own, std::span<const uint8_t> peerLittleEndian) {
  BnPtr prime(BN_get_rfc2409_prime_1024(nullptr));
  BnPtr peer = FromLittleEndian(peerLittleEndian);
  BnPtr upper(BN_dup(prime.get()));
  BN_sub_word(upper.get(), 1);
  if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), upper.get()) >= 0) return {};
  BnPtr exponent(BN_bin2bn(own.privateExponent.data(), static_cast<int>(own.privateExponent.size()), nullptr));
  BnPtr result(BN_new());
  std::unique_ptr<BN_CTX, BnCtxFree> context(BN_CTX_new());
  if (BN_mod_exp(result.get(), peer.get(), exponent.get(), prime.get(), context.get()) != 1) return {};
  return ToLittleEndian(result.get(), kDhNumberBytes);
}

struct Blowfish::Schedule {
  BF_KEY key;
};

Blowfish::Blowfish(std::span<const uint8_t> key) : schedule_(std::make_unique<Schedule>()) {
  BF_set_key(&schedule_->key, static_cast<int>(key.size()), key.data());
}

Blowfish::~Blowfish() { OPENSSL_cleanse(&schedule_->key, sizeof(schedule_->key)); }

void Blowfish::Encipher(std::span<uint8_t> data) const {
  for (size_t offset = 0; offset + 8 <= data.size(); offset += 8) {
    BF_LONG words[2] = {LoadLe(&data[offset]), LoadLe(&data[offset + 4])};
    BF_encrypt(words, &schedule_->key);
    StoreLe(&data[offset], static_cast<uint32_t>(words[0]));
    StoreLe(&data[offset + 4], static_cast<uint32_t>(words[1]));
  }
}

namespace {

uint32_t BlowfishF(const BF_KEY& key, uint32_t x) {
  return ((key.S[x >> 24] + key.S[0x100 + ((x >> 16) & 0xFF)]) ^ key.S[0x200 + ((x >> 8) & 0xFF)]) +
         key.S[0x300 + (x & 0xFF)];
}

// BF_decrypt's rounds over OpenSSL's own key schedule for two blocks side by side: an uploaded
// capsule is tens of MiB, and one block per call leaves the table lookups waiting on each other.
void DecipherTwoBlocks(const BF_KEY& key, uint8_t* block) {
  uint32_t l1 = LoadLe(block) ^ key.P[17], r1 = LoadLe(block + 4);
  uint32_t l2 = LoadLe(block + 8) ^ key.P[17], r2 = LoadLe(block + 12);
  for (size_t i = 16; i > 0; i -= 2) {
    r1 ^= key.P[i] ^ BlowfishF(key, l1);
    r2 ^= key.P[i] ^ BlowfishF(key, l2);
    l1 ^= key.P[i - 1] ^ BlowfishF(key, r1);
    l2 ^= key.P[i - 1] ^ BlowfishF(key, r2);
  }
  StoreLe(block, r1 ^ key.P[0]);
  StoreLe(block + 4, l1);
  StoreLe(block + 8, r2 ^ key.P[0]);
  StoreLe(block + 12, l2);
}

}  // namespace

void Blowfish::Decipher(std::span<uint8_t> data) const {
  const size_t pairs = data.size() / 16;
  for (size_t pair = 0; pair < pairs; ++pair) DecipherTwoBlocks(schedule_->key, &data[pair * 16]);
  for (size_t offset = pairs * 16; offset + 8 <= data.size(); offset += 8) {
    BF_LONG words[2] = {LoadLe(&data[offset]), LoadLe(&data[offset + 4])};
    BF_decrypt(words, &schedule_->key);
    StoreLe(&data[offset], static_cast<uint32_t>(words[0]));
    StoreLe(&data[offset + 4], static_cast<uint32_t>(words[1]));
  }
}

struct EcdhP521Key::Pair {
  PkeyPtr key;
};

EcdhP521Key::EcdhP521Key() : pair_(std::make_unique<Pair>()) {
  pair_->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-521"));
}

EcdhP521Key::~EcdhP521Key() = default;

bool EcdhP521Key::valid() const { return pair_->key != nullptr; }

Bytes EcdhP521Key::PublicBlob() const {
  // OpenSSL gives the uncompressed point 04 || X || Y.
  uint8_t point[1 + 2 * kP521KeyBytes];
  size_t length = 0;
  if (!valid() || EVP_PKEY_get_octet_string_param(pair_->key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof(point),
                                                  &length) != 1 ||
      length != sizeof(point) || point[0] != 0x04) {
    return {};
  }
  Bytes blob;
  base::ByteWriter writer(blob);
  writer.U32(kEcdhP521PublicMagic);
  writer.U32(kP521KeyBytes);
  writer.Bytes(std::span<const uint8_t>(point + 1, 2 * kP521KeyBytes));
  return blob;
}

Bytes EcdhP521Key::DeriveSha512(std::span<const uint8_t> peerPublicBlob) const {
  base::ByteReader reader(peerPublicBlob);
  const uint32_t magic = reader.U32();
  const uint32_t keyBytes = reader.U32();
  std::span<const uint8_t> xy = reader.Bytes(2 * kP521KeyBytes);
  if (!reader.ok() || reader.remaining() != 0 || magic != kEcdhP521PublicMagic || keyBytes != kP521KeyBytes ||
      !valid()) {
    return {};
  }
  uint8_t point[1 + 2 * kP521KeyBytes];
  point[0] = 0x04;
  std::copy(xy.begin(), xy.end(), point + 1);
  char group[] = "P-521";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof(point)),
      OSSL_PARAM_construct_end(),
  };
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> fromData(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* rawPeer = nullptr;
  if (!fromData || EVP_PKEY_fromdata_init(fromData.get()) != 1 ||
      EVP_PKEY_fromdata(fromData.get(), &rawPeer, EVP_PKEY_PUBLIC_KEY, params) != 1) {
    return {};
  }
  PkeyPtr peer(rawPeer);
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> derive(EVP_PKEY_CTX_new(pair_->key.get(), nullptr));
  size_t secretLength = 0;
  if (!derive || EVP_PKEY_derive_init(derive.get()) != 1 || EVP_PKEY_derive_set_peer(derive.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(derive.get(), nullptr, &secretLength) != 1) {
    return {};
  }
  Bytes secret(secretLength);
  if (EVP_PKEY_derive(derive.get(), secret.data(), &secretLength) != 1) return {};
  secret.resize(secretLength);
  Bytes derived = Sha512(secret);
  OPENSSL_cleanse(secret.data(), secret.size());
  return derived;
}

namespace {

bool AesCbc(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pkcs7,
            std::span<const uint8_t> input, Bytes& output) {
  output.clear();
  if (key.size() != 32 || iv.size() != 16) return false;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return false;
  }
  EVP_CIPHER_CTX_set_padding(context.get(), pkcs7 ? 1 : 0);
  Bytes out(input.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
    return false;
  }
  out.resize(static_cast<size_t>(written + last));
  output = std::move(out);
  return true;
}

}  // namespace

bool AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pkcs7,
                   std::span<const uint8_t> input, Bytes& output) {
  return AesCbc(true, key, iv, pkcs7, input, output);
}

bool AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pkcs7,
                   std::span<const uint8_t> input, Bytes& output) {
  return AesCbc(false, key, iv, pkcs7, input, output);
}

}  // namespace simulator::driver::crypto
