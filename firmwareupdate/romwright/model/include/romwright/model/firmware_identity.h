// What firmware the machine carries now and what the uploaded capsule holds: the identity record
// the updater keeps, and the version texts the whole program shows and compares.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace romwright {

struct BiosVersionRecord {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t level = 0;
  uint8_t suffix = 0;   // a character, or 0
  uint8_t mNumber = 0;
  uint16_t build = 0;
};

struct EcVersionRecord {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t level = 0;
  uint8_t suffix = 0;   // a character, or 0 or a blank for none
  uint8_t mNumber = 0;
};

struct MeVersionRecord {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t hotfix = 0;
  uint16_t build = 0;
};

using BatteryVersion = std::array<uint16_t, 4>;
using BiosId = std::array<uint8_t, 16>;         // ASCII, not necessarily terminated
using SerialNumber = std::array<uint8_t, 8>;    // five characters, then a 24-bit number
using ModelNumber = std::array<uint8_t, 20>;    // ASCII

enum class MeKind : uint32_t { Me = 0, Txe = 1 };
// Which bus the machine's EC answered on; decides which EC version the EC checks read.
enum class EcBus : uint32_t { None = 0, Lpc = 1, Espi = 2 };

inline constexpr uint16_t kUnknownMeSku = 0xFFFF;
inline constexpr BatteryVersion kAbsentBattery = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Everything starts as zero; the current-machine fields are filled by ReadFirmwareIdentity, the
// image fields by the upload.
struct FirmwareIdentity {
  BiosVersionRecord currentBios;
  uint16_t currentSver = 0;
  BiosId currentBiosId{};
  BiosVersionRecord imageBios;
  uint16_t imageSver = 0;
  BiosId imageBiosId{};
  SerialNumber serial{};
  ModelNumber model{};
  EcVersionRecord lpcEc;
  uint8_t lpcEcId = 0;
  MeKind meKind = MeKind::Me;
  MeVersionRecord currentMe;
  uint16_t currentMeSku = 0;
  MeVersionRecord imageMe;
  uint16_t imageMeSku = 0;
  std::array<BatteryVersion, 2> battery{};
  std::array<BatteryVersion, 2> imageBattery{};
  EcVersionRecord baseEc;
  uint8_t baseEcId = 0;
  EcVersionRecord espiEc;
  uint8_t espiEcId = 0;
  std::array<uint64_t, 2> usbPd{};
  std::array<uint64_t, 2> imageUsbPd{};
  uint32_t baseEcSupported = 0;
  uint32_t usbPd0Supported = 0;
  uint32_t usbPd1Supported = 0;
  EcBus ecBus = EcBus::None;

  std::u16string CurrentBiosVersionText() const;
  std::u16string ImageBiosVersionText() const;
  std::u16string CurrentBiosIdText() const;
  std::u16string ImageBiosIdText() const;
  std::u16string CurrentSverText() const;
  std::u16string ImageSverText() const;
  std::u16string CurrentMeVersionText() const;
  std::u16string ImageMeVersionText() const;
  std::u16string CurrentMeSkuText() const;
  std::u16string ImageMeSkuText() const;
  std::u16string LpcEcVersionText() const;
  std::u16string LpcEcIdText() const;
  std::u16string EspiEcVersionText() const;
  std::u16string EspiEcIdText() const;
  std::u16string ModelNumberText() const;
  std::u16string SerialNumberText() const;
};

// The version and identity texts, each by its own format.
std::u16string FormatBiosVersion(const BiosVersionRecord& version);   // V1.00L10A M90-1234
std::u16string FormatEcVersion(const EcVersionRecord& version);       // V1.50L18 M10
std::u16string FormatSver(uint16_t sver);                             // "----" for 0
std::u16string FormatEcId(uint8_t id);                                // "" for 0
std::u16string FormatMeVersion(const MeVersionRecord& version);       // "" when all zero
std::u16string FormatMeSku(uint16_t sku);
std::u16string FormatBatteryVersion(const BatteryVersion& version);
std::u16string FormatSerialNumber(const SerialNumber& serial);
std::u16string FormatModelNumber(const ModelNumber& model);           // AB-1234
std::u16string FormatBiosId(const BiosId& id);
std::u16string FormatUsbPdVersion(uint64_t value);
std::u16string FormatUsbPdModel(uint64_t value);
std::u16string FormatUsbPdModelId(uint64_t value);

}  // namespace romwright
