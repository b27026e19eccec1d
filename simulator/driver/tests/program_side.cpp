#define OPENSSL_SUPPRESS_DEPRECATED

#include "program_side.h"

#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace simulator::driver::testing {
namespace {

Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t w : words) {
    Bytes le = Le32(w);
    out.insert(out.end(), le.begin(), le.end());
  }
  return out;
}

const Bytes kAuthKey = Words({0x4B564C41, 0x52574D43, 0x0F1E2D3C, 0x8A9B7C6D});
const Bytes kWrapIv = Words({0x76726F4B, 0x746E616C, 0x70617257, 0x21564920});
const std::string kAppCheck = "Link Token HST-Device Vavadorar";
const std::string kDriverCheck = "Link Token Device-HST Vavadorar";

Bytes Random(size_t n) {
  Bytes out(n);
  RAND_bytes(out.data(), static_cast<int>(n));
  return out;
}

Bytes Cat(std::initializer_list<std::span<const uint8_t>> parts) {
  Bytes out;
  for (auto p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Hmac(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  Bytes out(20);
  unsigned len = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &len);
  return out;
}

Bytes Digest(const EVP_MD* md, std::span<const uint8_t> data) {
  Bytes out(EVP_MD_get_size(md));
  EVP_Digest(data.data(), data.size(), out.data(), nullptr, md, nullptr);
  return out;
}

// 132-byte little-endian number <-> BIGNUM through the big-endian API and a reversal.
Bytes ToLe132(const BIGNUM* n) {
  Bytes out(132);
  BN_bn2binpad(n, out.data(), 132);
  std::reverse(out.begin(), out.end());
  return out;
}
BIGNUM* FromLe(std::span<const uint8_t> le) {
  Bytes be(le.rbegin(), le.rend());
  return BN_bin2bn(be.data(), static_cast<int>(be.size()), nullptr);
}

// Blowfish blocks of two little-endian words, through OpenSSL's big-endian ECB by swapping bytes.
void BlowfishBlocks(std::span<const uint8_t> key, std::span<uint8_t> data, bool encrypt) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
  for (size_t off = 0; off + 8 <= data.size(); off += 8) {
    uint8_t block[8];
    for (int i = 0; i < 8; ++i) block[i] = data[off + (i / 4) * 4 + 3 - i % 4];
    BF_ecb_encrypt(block, block, &schedule, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    for (int i = 0; i < 8; ++i) data[off + (i / 4) * 4 + 3 - i % 4] = block[i];
  }
}

bool Aes(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv, bool pad,
         std::span<const uint8_t> in, Bytes& out) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  out.assign(in.size() + 16, 0);
  int n1 = 0, n2 = 0;
  bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, pad) == 1 &&
            EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
            EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  out.resize(ok ? static_cast<size_t>(n1 + n2) : 0);
  return ok;
}

Bytes Area512(std::span<const uint8_t> content) {
  Bytes out(content.begin(), content.end());
  out.resize(512);
  Bytes len = Le32(static_cast<uint32_t>(content.size()));
  out.insert(out.end(), len.begin(), len.end());
  return out;
}

Bytes ReadArea512(std::span<const uint8_t> bytes, size_t offset) {
  const uint32_t length = std::min<uint32_t>(U32At(bytes, offset + 512), 512);
  return Bytes(bytes.begin() + offset, bytes.begin() + offset + length);
}

}  // namespace

Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Utf16z(const std::u16string& text) {
  Bytes out;
  for (char16_t c : text + u'\0') {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

Bytes Cat4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return Words({a, b, c, d}); }

uint32_t U32At(std::span<const uint8_t> b, size_t o) {
  if (o + 4 > b.size()) return 0;
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}

ProgramKeystream::ProgramKeystream(uint32_t s)
    : x_(s * 0x6C078965u + 0x00269EC3u),
      y_(s * 0x629975F6u + 0x04BC2BF4u),
      z_(s * 0x7FE23F8Bu + 0xF5A2D1DFu),
      w_(s * 0x2904A1D8u + 0xE151C543u) {}

uint32_t ProgramKeystream::Next() {
  uint32_t t = x_ ^ (x_ << 11);
  x_ = y_;
  y_ = z_;
  z_ = w_;
  w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
  return w_;
}

void ProgramKeystream::Apply(std::span<uint8_t> bytes) {
  uint32_t word = 0;
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (k % 4 == 0) word = Next();
    bytes[k] ^= static_cast<uint8_t>(word >> (8 * (k % 4)));
  }
}

uint32_t ProgramChannel::Open(bool tamperProof) {
  const ControlResult probe = driver_.Control(kIoctlSession, {}, 0, handle_);
  if (probe.error == 50) {
    encrypted_ = false;
    return 0;
  }
  sequence_ = 0;
  return driver_.description().kind == DriverKind::Session ? OpenKind1(tamperProof) : OpenKind2();
}

uint32_t ProgramChannel::OpenKind1(bool tamperProof) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* p = BN_get_rfc2409_prime_1024(nullptr);
  BIGNUM* x = BN_new();
  BIGNUM* two = BN_new();
  BIGNUM* a = BN_new();
  BN_rand(x, 96, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  BN_set_word(two, 2);
  BN_mod_exp(a, two, x, p, ctx);
  const Bytes aLe = ToLe132(a);
  Bytes nonce = Random(20);
  nonce.resize(24);

  uint32_t error = 0;
  const Bytes ini1 = Cat({Le32(0x31696E49), aLe, nonce});
  ControlResult r1 = driver_.Control(kIoctlSession, ini1, 160, handle_);
  if (r1.error != 0 || r1.output.size() != 160) {
    error = r1.error != 0 ? r1.error : 1;
    failure_ = "Ini1";
  }
  Bytes bLe, k1;
  if (error == 0) {
    sessionId_ = U32At(r1.output, 0);
    bLe.assign(r1.output.begin() + 4, r1.output.begin() + 136);
    const Bytes driverNonce(r1.output.begin() + 136, r1.output.end());
    k1 = Hmac(kAuthKey, Cat({nonce, driverNonce}));
    Bytes proof = Hmac(k1, Cat({aLe, bLe}));
    if (tamperProof) proof[19] ^= 1;
    ControlResult r2 = driver_.Control(kIoctlSession, Cat({Le32(0x32696E49), Le32(sessionId_), proof}), 20, handle_);
    if (r2.error != 0 || r2.output != Hmac(k1, Cat({bLe, aLe}))) {
      error = r2.error != 0 ? r2.error : 1;
      failure_ = "Ini2";
    }
  }
  if (error == 0) {
    BIGNUM* b = FromLe(bLe);
    BIGNUM* s = BN_new();
    BN_mod_exp(s, b, x, p, ctx);
    Bytes kek = Digest(EVP_sha1(), ToLe132(s));
    kek.resize(16);
    sessionKey_ = Random(16);
    Bytes wrapped = sessionKey_;
    BlowfishBlocks(kek, wrapped, true);
    ControlResult r3 = driver_.Control(kIoctlSession, Cat({Le32(0x33696E49), Le32(sessionId_), wrapped}), 8, handle_);
    if (r3.error == 0 && r3.output.size() == 8) BlowfishBlocks(sessionKey_, r3.output, false);
    if (r3.error != 0 || r3.output != Bytes{'K', 'V', 'L', 'n', 'k', 'O', 'K', '!'}) {
      error = r3.error != 0 ? r3.error : 1;
      failure_ = "Ini3";
    }
    BN_free(b);
    BN_free(s);
  }
  BN_free(p);
  BN_free(x);
  BN_free(two);
  BN_free(a);
  BN_CTX_free(ctx);
  return error;
}

uint32_t ProgramChannel::OpenKind2() {
  EVP_PKEY* own = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-521");
  BIGNUM* bx = nullptr;
  BIGNUM* by = nullptr;
  EVP_PKEY_get_bn_param(own, OSSL_PKEY_PARAM_EC_PUB_X, &bx);
  EVP_PKEY_get_bn_param(own, OSSL_PKEY_PARAM_EC_PUB_Y, &by);
  Bytes blob = Cat({Le32(0x354B4345), Le32(66)});
  Bytes coordinate(66);
  BN_bn2binpad(bx, coordinate.data(), 66);
  blob.insert(blob.end(), coordinate.begin(), coordinate.end());
  BN_bn2binpad(by, coordinate.data(), 66);
  blob.insert(blob.end(), coordinate.begin(), coordinate.end());
  BN_free(bx);
  BN_free(by);

  auto fail = [&](const char* phase, uint32_t error) {
    failure_ = phase;
    EVP_PKEY_free(own);
    return error != 0 ? error : 1u;
  };
  ControlResult r1 = driver_.Control(kIoctlSession, Cat({Le32(0x31696E49), Area512(blob)}), 520, handle_);
  if (r1.error != 0 || r1.output.size() != 520) return fail("Ini1", r1.error);
  sessionId_ = U32At(r1.output, 0);
  const Bytes peerBlob = ReadArea512(r1.output, 4);
  if (peerBlob.size() != 140 || U32At(peerBlob, 0) != 0x354B4345) return fail("Ini1 blob", 0);

  Bytes point{0x04};
  point.insert(point.end(), peerBlob.begin() + 8, peerBlob.end());
  char group[] = "P-521";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
                         OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()),
                         OSSL_PARAM_construct_end()};
  EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* peer = nullptr;
  EVP_PKEY_fromdata_init(fromData);
  EVP_PKEY_fromdata(fromData, &peer, EVP_PKEY_PUBLIC_KEY, params);
  EVP_PKEY_CTX_free(fromData);
  EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(own, nullptr);
  Bytes z(66);
  size_t zLength = z.size();
  EVP_PKEY_derive_init(derive);
  EVP_PKEY_derive_set_peer(derive, peer);
  const bool derived = EVP_PKEY_derive(derive, z.data(), &zLength) == 1 && zLength == 66;
  EVP_PKEY_CTX_free(derive);
  EVP_PKEY_free(peer);
  if (!derived) return fail("derive", 0);
  Bytes secret = Digest(EVP_sha512(), z);
  const std::span<const uint8_t> wrapKey = std::span<const uint8_t>(secret).first(32);

  appKey_ = Random(32);
  appIv_ = Random(16);
  Bytes wrappedKey, wrappedIv;
  Aes(true, wrapKey, kWrapIv, false, appKey_, wrappedKey);
  Aes(true, wrapKey, kWrapIv, false, appIv_, wrappedIv);
  ControlResult r2 = driver_.Control(
      kIoctlSession, Cat({Le32(0x32696E49), Le32(sessionId_), Area512(wrappedKey), Area512(wrappedIv)}), 1032, handle_);
  if (r2.error != 0 || r2.output.size() != 1032) return fail("Ini2", r2.error);
  if (!Aes(false, wrapKey, kWrapIv, false, ReadArea512(r2.output, 0), drvKey_) ||
      !Aes(false, wrapKey, kWrapIv, false, ReadArea512(r2.output, 516), drvIv_)) {
    return fail("unwrap", 0);
  }
  Bytes check;
  Aes(true, appKey_, appIv_, true, Bytes(kAppCheck.begin(), kAppCheck.end()), check);
  ControlResult r3 = driver_.Control(kIoctlSession, Cat({Le32(0x33696E49), Le32(sessionId_), check}), 32, handle_);
  Bytes plain;
  if (r3.error != 0 || r3.output.size() != 32 || !Aes(false, drvKey_, drvIv_, true, r3.output, plain)) {
    return fail("Ini3", r3.error);
  }
  plain.resize(32);
  Bytes expected(kDriverCheck.begin(), kDriverCheck.end());
  expected.push_back(0);
  if (plain != expected) return fail("Ini3 check string", 0);
  EVP_PKEY_free(own);
  return 0;
}

uint32_t ProgramChannel::CapsuleSize(uint32_t n) const {
  if (driver_.description().kind == DriverKind::Session) return ((n - 1) & ~7u) + 24;
  return n == 0 ? 16 : 16 + (n / 16 + 1) * 16;
}

bool ProgramChannel::Encipher(Bytes& area) const {
  if (!encrypted_) return true;
  if (driver_.description().kind == DriverKind::Session) {
    BlowfishBlocks(sessionKey_, area, true);
    return true;
  }
  Bytes out;
  return Aes(true, appKey_, appIv_, true, area, out) && (area = out, true);
}

bool ProgramChannel::Decipher(std::span<const uint8_t> area, uint32_t n, Bytes& payload) const {
  if (!encrypted_ || n == 0) {
    payload.assign(area.begin(), area.begin() + std::min<size_t>(n, area.size()));
    return true;
  }
  if (driver_.description().kind == DriverKind::Session) {
    payload.assign(area.begin(), area.end());
    BlowfishBlocks(sessionKey_, payload, false);
    payload.resize(std::min<size_t>(n, payload.size()));
    return true;
  }
  return Aes(false, drvKey_, drvIv_, true, area, payload);
}

CallResult ProgramChannel::Call(uint32_t innerCode, std::span<const uint8_t> input, uint32_t outputLength) {
  const uint32_t inputLength = static_cast<uint32_t>(input.size());
  Bytes message = Cat({Le32(sequence_), Le32(inputLength + 24), Le32(innerCode), Le32(inputLength),
                       Le32(outputLength), input, Le32(0)});
  const uint32_t size = CapsuleSize(static_cast<uint32_t>(message.size()));
  Bytes area = message;
  if (driver_.description().kind == DriverKind::Session || !encrypted_) area.resize(size - 16);
  Encipher(area);
  Bytes capsule = Cat({Le32(static_cast<uint32_t>(message.size())), Le32(size),
                       Le32(encrypted_ ? sessionId_ : 0), area});
  capsule.resize(size);

  const ControlResult reply = driver_.Control(kIoctlCapsule, capsule, CapsuleSize(outputLength), handle_);
  CallResult result;
  result.error = reply.error;
  result.capsuleBytes = static_cast<uint32_t>(reply.output.size());
  if (reply.error == 0 || !reply.output.empty()) ++sequence_;
  if (reply.output.size() < 12) return result;
  const uint32_t n = U32At(reply.output, 0);
  const uint32_t replySize = std::min<uint32_t>(U32At(reply.output, 4), static_cast<uint32_t>(reply.output.size()));
  if (replySize < 16 ||
      !Decipher(std::span<const uint8_t>(reply.output).subspan(12, replySize - 16), n, result.output)) {
    result.error = 1359;  // ERROR_INTERNAL_ERROR
    return result;
  }
  if (result.output.size() > outputLength) {
    result.output.resize(outputLength);
    result.error = 234;
  }
  return result;
}

CallResult ProgramChannel::CallMisc(std::span<const uint8_t> packet, uint32_t seed) {
  const uint16_t requestLength = static_cast<uint16_t>(packet[2] | packet[3] << 8);
  const uint16_t replyLength = static_cast<uint16_t>(packet[4] | packet[5] << 8);
  if (driver_.description().kind == DriverKind::Session) {
    return Call(kIoctlMiscFunction, packet.first(requestLength), replyLength);
  }
  const bool plain = (packet[1] & 0x80) != 0;
  Bytes request(packet.begin(), packet.begin() + requestLength);
  ProgramKeystream keystream(plain ? 0 : seed);
  if (!plain) keystream.Apply(request);
  const Bytes block = Cat({Le32(plain ? 0 : seed), Le32(requestLength), Le32(replyLength), request, Le32(0)});
  CallResult result = Call(plain ? kIoctlMiscFunctionPlain : kIoctlMiscFunction, block, replyLength);
  if (!plain && result.error == 0) keystream.Apply(result.output);
  return result;
}

void ProgramChannel::Close() { driver_.Control(kIoctlClose, Le32(sessionId_), 0, handle_); }

}  // namespace simulator::driver::testing
