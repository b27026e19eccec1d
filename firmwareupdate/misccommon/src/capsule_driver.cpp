// Session set-up with a kind-2 driver (capsule 0040): ECDH P-521, a SHA-512 HASH KDF, and one
// AES-256-CBC channel key for each direction, carried under the derived secret.
#include <algorithm>

#include "base/byte_reader.h"
#include "capsule_keys.h"
#include "misccommon/misc_common.h"
#include "shared_values.h"

namespace MiscCommon {
namespace {

constexpr std::u16string_view kPhase1Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl failed.";
constexpr std::u16string_view kPhase2Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl (phase2) failed.";
constexpr std::u16string_view kPhase3Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl (phase3) failed.";

constexpr size_t kBlobArea = 512;
constexpr size_t kIni1Size = 520;
constexpr size_t kIni2RequestSize = 1040;
constexpr size_t kIni2ReplySize = 1032;
constexpr size_t kIni3RequestSize = 40;
constexpr size_t kCheckSize = 32;
constexpr std::string_view kApplicationCheck = "Link Token HST-Device Vavadorar";
constexpr std::string_view kDriverCheck = "Link Token Device-HST Vavadorar";

// A zero-filled 512-byte area holding `bytes`, followed by nothing: the length goes elsewhere.
void WriteArea(base::ByteWriter& writer, std::span<const uint8_t> bytes) {
  writer.Bytes(bytes);
  writer.Fill(0, kBlobArea - bytes.size());
}

// An area and its length word; empty when the length does not fit the area.
std::vector<uint8_t> ReadArea(base::ByteReader& reader) {
  const std::span<const uint8_t> area = reader.Bytes(kBlobArea);
  const uint32_t length = reader.U32();
  if (!reader.ok() || length == 0 || length > kBlobArea) return {};
  return {area.begin(), area.begin() + length};
}

}  // namespace

platform::NtStatus CMiscCommon::GenerateEcdhKeyPair() {
  std::lock_guard lock(capsuleKeysLock_);
  const platform::NtStatus status = WithoutThrowing(
      [&] { return cng_.GenerateEcdhP521KeyPair(capsuleKeys_->publicBlob, capsuleKeys_->privateBlob); });
  if (status < 0) return status;
  const auto fits = [](const std::vector<uint8_t>& blob) { return !blob.empty() && blob.size() <= kBlobArea; };
  if (!fits(capsuleKeys_->publicBlob) || !fits(capsuleKeys_->privateBlob)) return platform::kStatusBufferTooSmall;
  return platform::kStatusSuccess;
}

platform::NtStatus CMiscCommon::DeriveSharedKey(std::span<const uint8_t> peerPublicBlob) {
  std::lock_guard lock(capsuleKeysLock_);
  std::vector<uint8_t> secret;
  const platform::NtStatus status =
      WithoutThrowing([&] { return cng_.DeriveSharedSecretSha512(capsuleKeys_->privateBlob, peerPublicBlob, secret); });
  if (status < 0) return status;
  if (secret.empty() || secret.size() > 128) {
    WipeBytes(secret);
    return platform::kStatusBufferTooSmall;
  }
  WipeBytes(capsuleKeys_->secret);
  capsuleKeys_->secret = std::move(secret);
  return platform::kStatusSuccess;
}

platform::NtStatus CMiscCommon::GenerateChannelKey(ChannelKey& channel) {
  constexpr platform::NtStatus kKeyTooShort = static_cast<platform::NtStatus>(0xC000042B);
  uint32_t blockLength = 0;
  uint32_t maxKeyBits = 0;
  {
    std::lock_guard lock(capsuleKeysLock_);
    if (const platform::NtStatus status = cng_.AesProperties(platform::AesChaining::Cbc, blockLength, maxKeyBits);
        status < 0) {
      return status;
    }
  }
  if (blockLength == 0 || blockLength > kBlobArea) return platform::kStatusBufferTooSmall;
  if (maxKeyBits < 256) return kKeyTooShort;
  if (maxKeyBits > 4103) return platform::kStatusBufferTooSmall;
  std::lock_guard lock(capsuleKeysLock_);
  capsuleKeys_->keyBytes = maxKeyBits / 8;
  channel.Wipe();
  channel.key.resize(maxKeyBits / 8);
  channel.iv.resize(blockLength);
  // One byte per RNG call, as the driver's own implementation draws them.
  for (std::vector<uint8_t>* bytes : {&channel.key, &channel.iv}) {
    for (uint8_t& byte : *bytes) {
      if (const platform::NtStatus status = cng_.GenerateRandom(std::span<uint8_t>(&byte, 1)); status < 0) {
        channel.Wipe();
        return status;
      }
    }
  }
  return platform::kStatusSuccess;
}

platform::NtStatus CMiscCommon::WrapKey(std::span<const uint8_t> plain, std::vector<uint8_t>& wrapped) {
  std::lock_guard lock(capsuleKeysLock_);
  const CapsuleKeys& keys = *capsuleKeys_;
  if (keys.keyBytes == 0 || keys.secret.size() < keys.keyBytes) return platform::kStatusInvalidParameter;
  const auto iv = WrapIv();
  return WithoutThrowing([&] {
    return cng_.AesEncrypt(platform::AesChaining::ProviderDefault,
                           std::span<const uint8_t>(keys.secret).first(keys.keyBytes), iv, false, plain, wrapped);
  });
}

platform::NtStatus CMiscCommon::UnwrapKey(std::span<const uint8_t> wrapped, std::vector<uint8_t>& plain) {
  std::lock_guard lock(capsuleKeysLock_);
  const CapsuleKeys& keys = *capsuleKeys_;
  if (keys.keyBytes == 0 || keys.secret.size() < keys.keyBytes) return platform::kStatusInvalidParameter;
  const auto iv = WrapIv();
  return WithoutThrowing([&] {
    return cng_.AesDecrypt(platform::AesChaining::ProviderDefault,
                           std::span<const uint8_t>(keys.secret).first(keys.keyBytes), iv, false, wrapped, plain);
  });
}

platform::NtStatus CMiscCommon::_EncryptComm(std::span<const uint8_t> plain, std::vector<uint8_t>& cipher,
                                              bool sizeOnly) {
  std::lock_guard lock(capsuleKeysLock_);
  const ChannelKey& channel = capsuleKeys_->application;
  return WithoutThrowing(
      [&] { return cng_.AesEncrypt(platform::AesChaining::Cbc, channel.key, channel.iv, true, plain, cipher, sizeOnly); });
}

platform::NtStatus CMiscCommon::DecryptComm(std::span<const uint8_t> cipher, std::vector<uint8_t>& plain) {
  std::lock_guard lock(capsuleKeysLock_);
  const ChannelKey& channel = capsuleKeys_->driver;
  return WithoutThrowing(
      [&] { return cng_.AesDecrypt(platform::AesChaining::Cbc, channel.key, channel.iv, true, cipher, plain); });
}

uint32_t CMiscCommon::InitializeCapsuleDriver() {
  if (kind_ != DriverKind::Capsule || !version_.AtLeast(1, 0, 8, 0)) return MISC_ERROR_UNSUPPORTED;
  if (!device_) return Fail(kPhase1Failed, MISC_ERROR_DEVICE_IO);
  if (Probe() == platform::kErrorNotSupported) {
    encryptionEnabled_ = false;
    return MISC_ERROR_UNSUPPORTED;
  }
  if (GenerateEcdhKeyPair() < 0) return MISC_ERROR_INVALID_PARAMETER;

  // Ini1: tag, own public blob -> session id, the driver's public blob.
  std::vector<uint8_t> request;
  base::ByteWriter writer(request);
  {
    std::lock_guard lock(capsuleKeysLock_);
    writer.U32(kTagIni1);
    WriteArea(writer, capsuleKeys_->publicBlob);
    writer.U32(static_cast<uint32_t>(capsuleKeys_->publicBlob.size()));
  }
  std::vector<uint8_t> reply(kIni1Size);
  if (!Exchange(request, reply)) return Fail(kPhase1Failed, MISC_ERROR_DEVICE_IO);
  base::ByteReader reader(reply);
  const uint32_t sessionId = reader.U32();
  const std::vector<uint8_t> driverPublic = ReadArea(reader);
  if (driverPublic.empty()) return MISC_ERROR_DEVICE_IO;

  ChannelKey& application = capsuleKeys_->application;
  std::vector<uint8_t> wrappedKey;
  std::vector<uint8_t> wrappedIv;
  if (DeriveSharedKey(driverPublic) < 0 || GenerateChannelKey(application) < 0 ||
      WrapKey(application.key, wrappedKey) < 0 || WrapKey(application.iv, wrappedIv) < 0 ||
      wrappedKey.size() > kBlobArea || wrappedIv.size() > kBlobArea) {
    return MISC_ERROR_DEVICE_IO;
  }

  // Ini2: tag, session id, wrapped application key and IV -> wrapped driver key and IV.
  request.clear();
  writer.U32(kTagIni2);
  writer.U32(sessionId);
  WriteArea(writer, wrappedKey);
  writer.U32(static_cast<uint32_t>(wrappedKey.size()));
  WriteArea(writer, wrappedIv);
  writer.U32(static_cast<uint32_t>(wrappedIv.size()));
  reply.assign(kIni2ReplySize, 0);
  if (request.size() != kIni2RequestSize || !Exchange(request, reply)) {
    SendClose(sessionId);
    return Fail(kPhase2Failed, MISC_ERROR_DEVICE_IO);
  }
  base::ByteReader keyReader(reply);
  const std::vector<uint8_t> driverKeyWrapped = ReadArea(keyReader);
  const std::vector<uint8_t> driverIvWrapped = ReadArea(keyReader);
  ChannelKey driver;
  if (driverKeyWrapped.empty() || driverIvWrapped.empty() || UnwrapKey(driverKeyWrapped, driver.key) < 0 ||
      UnwrapKey(driverIvWrapped, driver.iv) < 0) {
    driver.Wipe();
    return MISC_ERROR_DEVICE_IO;
  }
  {
    std::lock_guard lock(capsuleKeysLock_);
    capsuleKeys_->driver.Wipe();
    capsuleKeys_->driver = std::move(driver);
  }

  // Ini3: tag, session id, the application check string -> the driver check string.
  std::vector<uint8_t> check;
  const auto* text = reinterpret_cast<const uint8_t*>(kApplicationCheck.data());
  if (_EncryptComm(std::span<const uint8_t>(text, kApplicationCheck.size()), check) < 0 || check.size() != kCheckSize) {
    return MISC_ERROR_DEVICE_IO;
  }
  request.clear();
  writer.U32(kTagIni3);
  writer.U32(sessionId);
  writer.Bytes(check);
  reply.assign(kCheckSize, 0);
  if (request.size() != kIni3RequestSize || !Exchange(request, reply)) {
    SendClose(sessionId);
    return Fail(kPhase3Failed, MISC_ERROR_DEVICE_IO);
  }
  std::vector<uint8_t> plain;
  if (DecryptComm(reply, plain) < 0 || plain.size() > kCheckSize) return MISC_ERROR_DEVICE_IO;
  std::array<uint8_t, kCheckSize> received{};
  std::ranges::copy(plain, received.begin());
  std::array<uint8_t, kCheckSize> expected{};  // the text and its terminating zero
  std::ranges::copy(kDriverCheck, expected.begin());
  if (received != expected) return MISC_ERROR_DEVICE_IO;

  sessionId_ = sessionId;
  capsuleSession_ = true;
  sequence_ = 0;
  return MISC_SUCCESS;
}

}  // namespace MiscCommon
