#include "capsule_cipher.h"

#include <algorithm>

#include "driver_crypto.h"

namespace simulator::driver {

uint32_t Kind1CapsuleSize(uint32_t payloadLength) { return ((payloadLength - 1) & ~7u) + 24; }

uint32_t Kind2CapsuleSize(uint32_t payloadLength) {
  return payloadLength == 0 ? 16 : 16 + (payloadLength / 16 + 1) * 16;
}

namespace {

class PlainCipher final : public CapsuleCipher {
 public:
  explicit PlainCipher(DriverKind kind) : kind_(kind) {}
  uint32_t CapsuleSize(uint32_t payloadLength) const override {
    return kind_ == DriverKind::Session ? Kind1CapsuleSize(payloadLength) : Kind2CapsuleSize(payloadLength);
  }
  bool Open(std::span<const uint8_t> area, uint32_t payloadLength, std::vector<uint8_t>& payload) const override {
    if (area.size() < payloadLength) return false;
    payload.assign(area.begin(), area.begin() + payloadLength);
    return true;
  }
  std::vector<uint8_t> Seal(std::span<const uint8_t> payload) const override {
    std::vector<uint8_t> area(payload.begin(), payload.end());
    area.resize(CapsuleSize(static_cast<uint32_t>(payload.size())) - 16);
    return area;
  }

 private:
  DriverKind kind_;
};

class BlowfishCipher final : public CapsuleCipher {
 public:
  explicit BlowfishCipher(std::span<const uint8_t> key) : cipher_(key) {}
  uint32_t CapsuleSize(uint32_t payloadLength) const override { return Kind1CapsuleSize(payloadLength); }
  bool Open(std::span<const uint8_t> area, uint32_t payloadLength, std::vector<uint8_t>& payload) const override {
    if (area.size() < payloadLength || area.size() % 8 != 0) return false;
    std::vector<uint8_t> plain(area.begin(), area.end());
    cipher_.Decipher(plain);
    plain.resize(payloadLength);
    payload = std::move(plain);
    return true;
  }
  std::vector<uint8_t> Seal(std::span<const uint8_t> payload) const override {
    std::vector<uint8_t> area(payload.begin(), payload.end());
    area.resize(CapsuleSize(static_cast<uint32_t>(payload.size())) - 16);
    cipher_.Encipher(area);
    return area;
  }

 private:
  crypto::Blowfish cipher_;
};

class AesCipher final : public CapsuleCipher {
 public:
  AesCipher(std::span<const uint8_t> applicationKey, std::span<const uint8_t> applicationIv,
            std::span<const uint8_t> driverKey, std::span<const uint8_t> driverIv)
      : applicationKey_(applicationKey.begin(), applicationKey.end()),
        applicationIv_(applicationIv.begin(), applicationIv.end()),
        driverKey_(driverKey.begin(), driverKey.end()),
        driverIv_(driverIv.begin(), driverIv.end()) {}
  uint32_t CapsuleSize(uint32_t payloadLength) const override { return Kind2CapsuleSize(payloadLength); }
  bool Open(std::span<const uint8_t> area, uint32_t payloadLength, std::vector<uint8_t>& payload) const override {
    if (payloadLength == 0) {
      payload.clear();
      return area.empty();
    }
    return crypto::AesCbcDecrypt(applicationKey_, applicationIv_, true, area, payload) &&
           payload.size() == payloadLength;
  }
  std::vector<uint8_t> Seal(std::span<const uint8_t> payload) const override {
    std::vector<uint8_t> area;
    if (!payload.empty()) crypto::AesCbcEncrypt(driverKey_, driverIv_, true, payload, area);
    return area;
  }

 private:
  std::vector<uint8_t> applicationKey_, applicationIv_, driverKey_, driverIv_;
};

}  // namespace

std::unique_ptr<CapsuleCipher> MakePlainCipher(DriverKind kind) { return std::make_unique<PlainCipher>(kind); }

std::unique_ptr<CapsuleCipher> MakeBlowfishCipher(std::span<const uint8_t> sessionKey) {
  return std::make_unique<BlowfishCipher>(sessionKey);
}

std::unique_ptr<CapsuleCipher> MakeAesCipher(std::span<const uint8_t> applicationKey,
                                             std::span<const uint8_t> applicationIv,
                                             std::span<const uint8_t> driverKey, std::span<const uint8_t> driverIv) {
  return std::make_unique<AesCipher>(applicationKey, applicationIv, driverKey, driverIv);
}

}  // namespace simulator::driver
