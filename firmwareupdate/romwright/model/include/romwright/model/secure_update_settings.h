// The 38 numbered update options that go to the BIOS with the update request, grouped into flag
// categories (0 BIOS update, 1 migration, 3 battery, 4 EC, 5 USB-PD), and which of them the BIOS
// supports for the capsule at hand. Base of the firmware updater, which fills the capsule type and
// the supported masks during an upload.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/image/capsule_type.h"

namespace romwright {

using CapsuleType = firmware::CapsuleType;

// Update options the checks read by name (the settings set them, CPolicySettings::ApplyUpdateOptions).
inline constexpr uint32_t kOptionPreserveMiscData = 9;
inline constexpr uint32_t kOptionPreserveNvram = 10;
inline constexpr uint32_t kOptionPreserveSetup = 11;
inline constexpr uint32_t kOptionPreservePassword = 13;  // available: the BIOS can keep the passwords
inline constexpr uint32_t kOptionPreserveSiev2Always = 19;
inline constexpr uint32_t kOptionPreserveSiev2FromM90 = 20;

class CSecureUpdateSettings {
 public:
  static constexpr uint32_t kOptionCount = 38;
  // Categories are numbered 0 to 5; 2 has no options.
  static constexpr uint32_t kCategoryCount = 6;

  CSecureUpdateSettings();
  virtual ~CSecureUpdateSettings() = default;

  // Whether option n may be sent for the current capsule: the capsule type's own exclusions,
  // then the option's category must be one the capsule uses, then the BIOS must support its bit.
  virtual bool IsOptionAvailable(uint32_t option) const;

  // Options out of range read as 0 and are not stored.
  uint32_t Option(uint32_t option) const;
  void SetOption(uint32_t option, uint32_t value);

  // The flag word of a category built from the available options and their values.
  uint32_t Flags(uint32_t category) const;

  CapsuleType capsuleType() const { return capsuleType_; }
  bool interfaceSupportsCapsule() const { return interfaceSupportsCapsule_; }
  void SetCapsule(CapsuleType type, bool interfaceSupportsType);

  uint32_t SupportedMask(uint32_t category) const;
  void SetSupportedMask(uint32_t category, uint32_t mask);
  void ClearSupportedMasks();

  // The category and bit of option n (category 2 and bit 0 for an unknown option).
  static uint32_t OptionCategory(uint32_t option);
  static uint32_t OptionBit(uint32_t option);

 private:
  bool PassesCapsuleFilter(uint32_t option) const;
  bool CategoryFitsCapsule(uint32_t category) const;

  std::array<uint32_t, kOptionCount> options_{};
  std::array<uint32_t, kCategoryCount> supportedMasks_{};
  CapsuleType capsuleType_ = CapsuleType::Unknown;
  bool interfaceSupportsCapsule_ = false;
};

}  // namespace romwright
