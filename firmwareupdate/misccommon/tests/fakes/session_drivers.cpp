#include "session_drivers.h"

#include <algorithm>
#include <string>

#include "base/byte_reader.h"
#include "misccommon/crypto/blowfish.h"
#include "misccommon/crypto/sha1.h"

namespace misccommon_fakes {
namespace {

using namespace MiscCommon;

constexpr uint32_t kTagIni1 = 0x31696E49, kTagIni2 = 0x32696E49, kTagIni3 = 0x33696E49;

Bytes LittleEndian(std::initializer_list<uint32_t> words) {
  Bytes bytes;
  base::ByteWriter writer(bytes);
  for (uint32_t w : words) writer.U32(w);
  return bytes;
}

const Bytes kAuthenticationKey = LittleEndian({0x4B564C41, 0x52574D43, 0x0F1E2D3C, 0x8A9B7C6D});
const Bytes kConfirmation = LittleEndian({0x6E4C564B, 0x214B4F6B});
const Bytes kWrapIv = LittleEndian({0x76726F4B, 0x746E616C, 0x70617257, 0x21564920});

Bytes Concat(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  Bytes out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

platform::Win32Error Give(const Bytes& reply, std::span<uint8_t> out, uint32_t& returned) {
  const size_t count = std::min(reply.size(), out.size());
  std::copy_n(reply.begin(), count, out.begin());
  returned = static_cast<uint32_t>(count);
  return 0;
}

Bytes ReadArea(base::ByteReader& r) {
  const auto area = r.Bytes(512);
  const uint32_t length = std::min<uint32_t>(r.U32(), static_cast<uint32_t>(area.size()));
  return Bytes(area.begin(), area.begin() + length);
}

void PutArea(base::ByteWriter& w, const Bytes& bytes) {
  w.Bytes(bytes);
  w.Fill(0, 512 - std::min<size_t>(bytes.size(), 512));
  w.U32(static_cast<uint32_t>(bytes.size()));
}

}  // namespace

platform::Win32Error SessionDriver::Answer(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned) {
  returned = 0;
  if (in.empty()) return 0;  // the probe: encryption stays on
  base::ByteReader r(in);
  const uint32_t tag = r.U32();
  Bytes reply;
  base::ByteWriter w(reply);
  if (tag == kTagIni1) {
    a_ = BigNumber::Read(r).ToBytes();
    const auto nonce = r.Bytes(24);
    applicationNonce_.assign(nonce.begin(), nonce.end());
    BigNumber publicValue;
    if (!pow2mod(publicValue, secretExponent_, OakleyGroup2Prime())) return platform::kErrorInvalidData;
    b_ = publicValue.ToBytes();
    w.U32(kScriptedSessionId);
    w.Bytes(b_);
    w.Bytes(driverNonce_);
    reply.resize(ini1ReplyLength);
  } else if (tag == kTagIni2) {
    const Sha1Digest k1 = HmacSha1(kAuthenticationKey, Concat(applicationNonce_, driverNonce_));
    r.U32();
    applicationProofValid = std::ranges::equal(r.Bytes(20), HmacSha1(k1, Concat(a_, b_)));
    Sha1Digest driverProof = HmacSha1(k1, Concat(b_, a_));
    if (corruptProof) driverProof[19] ^= 1;
    w.Bytes(driverProof);
  } else if (tag == kTagIni3) {
    r.U32();
    BigNumber shared;
    base::ByteReader ar(a_);
    if (!powmod(shared, BigNumber::Read(ar), secretExponent_, OakleyGroup2Prime())) return platform::kErrorInvalidData;
    const Sha1Digest kek = Sha1Hash(shared.ToBytes());
    BlowfishContext context{};
    const auto sealed = r.Bytes(16);
    sessionKey.assign(sealed.begin(), sealed.end());
    reply = kConfirmation;
    if (!BlowfishInitialize(&context, std::span<const uint8_t>(kek).first(16)) ||
        !BlowfishDecipher(&context, sessionKey) || !BlowfishInitialize(&context, sessionKey) ||
        !BlowfishEncipher(&context, reply)) {
      return platform::kErrorInvalidData;
    }
  }
  return Give(reply, out, returned);
}

platform::Win32Error CapsuleDriver::Answer(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned) {
  returned = 0;
  if (in.empty()) return 0;
  base::ByteReader r(in);
  const uint32_t tag = r.U32();
  Bytes reply;
  base::ByteWriter w(reply);
  if (tag == kTagIni1) {
    const Bytes applicationPublic = ReadArea(r);
    cng_.GenerateEcdhP521KeyPair(ownPublic_, ownPrivate_);
    if (cng_.DeriveSharedSecretSha512(ownPrivate_, applicationPublic, secret_) < 0) return platform::kErrorInvalidData;
    w.U32(kScriptedSessionId);
    PutArea(w, ownPublic_);
  } else if (tag == kTagIni2) {
    r.U32();
    const Bytes wrapKey(secret_.begin(), secret_.begin() + 32);
    const auto unwrap = [&](Bytes& plain) {
      return cng_.AesDecrypt(platform::AesChaining::ProviderDefault, wrapKey, kWrapIv, false, ReadArea(r), plain);
    };
    if (unwrap(applicationKey) < 0 || unwrap(applicationIv) < 0) return platform::kErrorInvalidData;
    Bytes wrapped;
    cng_.AesEncrypt(platform::AesChaining::ProviderDefault, wrapKey, kWrapIv, false, channelKey, wrapped);
    PutArea(w, wrapped);
    cng_.AesEncrypt(platform::AesChaining::ProviderDefault, wrapKey, kWrapIv, false, channelIv, wrapped);
    PutArea(w, wrapped);
  } else if (tag == kTagIni3) {
    r.U32();
    Bytes check;
    applicationCheckValid =
        cng_.AesDecrypt(platform::AesChaining::Cbc, applicationKey, applicationIv, true, r.Bytes(32), check) == 0 &&
        std::string(check.begin(), check.end()) == "Link Token HST-Device Vavadorar";
    std::string text = "Link Token Device-HST Vavadorar";
    if (checkCutShort) text.pop_back();
    cng_.AesEncrypt(platform::AesChaining::Cbc, channelKey, channelIv, true, Bytes(text.begin(), text.end()), reply);
  }
  return Give(reply, out, returned);
}

}  // namespace misccommon_fakes
