/*
 * Keeps the value of each option and, through one table indexed by option number, maps each option
 * to a category and a bit. IsOptionAvailable combines the capsule type from SetCapsule with the
 * supported masks. Flags folds the values of the available options into a category's flag word, so
 * the capsule and the masks must both be set before Flags gives a meaningful word.
 */
#include "romwright/model/secure_update_settings.h"

namespace romwright {
namespace {

// Bits do not follow option order: options 6 and 7 own 0x100 and 0x200 while option 8 owns 0x40,
// and category 4 has no 0x80 option.
struct OptionRow {
  uint32_t category;
  uint32_t bit;
  uint32_t initialValue;
};

// Indexed by option number.
constexpr OptionRow kOptionRows[CSecureUpdateSettings::kOptionCount] = {
    // Category 0: BIOS update flags.
    {0, 0x1, 1}, {0, 0x2, 1}, {0, 0x4, 1}, {0, 0x8, 0}, {0, 0x10, 0}, {0, 0x20, 0}, {0, 0x100, 0},
    {0, 0x200, 0}, {0, 0x40, 1},
    // Category 1: migration flags (options 9 to 20).
    {1, 0x1, 1}, {1, 0x2, 0}, {1, 0x4, 0}, {1, 0x8, 1}, {1, 0x10, 1}, {1, 0x20, 1}, {1, 0x40, 1},
    {1, 0x80, 1}, {1, 0x100, 1}, {1, 0x200, 1}, {1, 0x400, 0}, {1, 0x800, 1},
    // Category 3: battery (21 to 23).
    {3, 0x1, 0}, {3, 0x2, 1}, {3, 0x4, 0},
    // Category 4: EC (24 to 34).
    {4, 0x1, 0}, {4, 0x2, 1}, {4, 0x4, 0}, {4, 0x8, 1}, {4, 0x10, 0}, {4, 0x20, 0}, {4, 0x40, 0},
    {4, 0x100, 1}, {4, 0x200, 0}, {4, 0x400, 1}, {4, 0x800, 0},
    // Category 5: USB-PD (35 to 37).
    {5, 0x1, 0}, {5, 0x2, 1}, {5, 0x4, 0},
};

// Category 2 has no options. OptionCategory reports it for out-of-range numbers and
// SetSupportedMask refuses it, so its mask stays 0.
constexpr uint32_t kNoCategory = 2;

}  // namespace

CSecureUpdateSettings::CSecureUpdateSettings() {
  for (uint32_t n = 0; n < kOptionCount; ++n) options_[n] = kOptionRows[n].initialValue;
}

uint32_t CSecureUpdateSettings::OptionCategory(uint32_t option) {
  return option < kOptionCount ? kOptionRows[option].category : kNoCategory;
}

uint32_t CSecureUpdateSettings::OptionBit(uint32_t option) {
  return option < kOptionCount ? kOptionRows[option].bit : 0;
}

uint32_t CSecureUpdateSettings::Option(uint32_t option) const {
  return option < kOptionCount ? options_[option] : 0;
}

void CSecureUpdateSettings::SetOption(uint32_t option, uint32_t value) {
  if (option < kOptionCount) options_[option] = value;
}

void CSecureUpdateSettings::SetCapsule(CapsuleType type, bool interfaceSupportsType) {
  capsuleType_ = type;
  interfaceSupportsCapsule_ = interfaceSupportsType;
}

uint32_t CSecureUpdateSettings::SupportedMask(uint32_t category) const {
  return category < kCategoryCount ? supportedMasks_[category] : 0;
}

void CSecureUpdateSettings::SetSupportedMask(uint32_t category, uint32_t mask) {
  if (category < kCategoryCount && category != kNoCategory) supportedMasks_[category] = mask;
}

void CSecureUpdateSettings::ClearSupportedMasks() { supportedMasks_.fill(0); }

// Options 32, 33 and 34 each belong to one EC kind: a BaseEc capsule keeps 33, an EspiEc capsule
// keeps 34, and every other type keeps 32.
bool CSecureUpdateSettings::PassesCapsuleFilter(uint32_t option) const {
  switch (capsuleType_) {
    case CapsuleType::BaseEc:
      return option != 32 && option != 34;
    case CapsuleType::EspiEc:
      return option != 32 && option != 33;
    default:
      return option != 33 && option != 34;
  }
}

bool CSecureUpdateSettings::CategoryFitsCapsule(uint32_t category) const {
  switch (capsuleType_) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe:
      return category == 0 || category == 1;
    case CapsuleType::Battery:
      return category == 3;
    case CapsuleType::LpcEc:
    case CapsuleType::BaseEc:
    case CapsuleType::EspiEc:
      return category == 4;
    case CapsuleType::UsbPd0:
    case CapsuleType::UsbPd1:
      return category == 5;
    default:
      return false;
  }
}

bool CSecureUpdateSettings::IsOptionAvailable(uint32_t option) const {
  if (option >= kOptionCount) return false;
  // An LPC EC capsule on an interface without typed uploads knows one option only: the update
  // request then sends it directly, without supported masks.
  if (capsuleType_ == CapsuleType::LpcEc && !interfaceSupportsCapsule_) return option == 2;
  if (!PassesCapsuleFilter(option)) return false;
  const OptionRow& row = kOptionRows[option];
  if (!CategoryFitsCapsule(row.category)) return false;
  return (SupportedMask(row.category) & row.bit) != 0;
}

uint32_t CSecureUpdateSettings::Flags(uint32_t category) const {
  // Migration flags start all set, and available options can only clear their bits, so a bit with
  // no available option stays set. With no option available, as for a battery capsule, the word
  // stays 0xFFFFFFFF. The other categories start at 0, and any nonzero value sets the option's
  // bit.
  uint32_t flags = category == 1 ? 0xFFFFFFFFu : 0;
  for (uint32_t n = 0; n < kOptionCount; ++n) {
    const OptionRow& row = kOptionRows[n];
    if (row.category != category || !IsOptionAvailable(n)) continue;
    if (category == 1) {
      if (options_[n] == 0) flags &= ~row.bit;
    } else if (options_[n] != 0) {
      flags |= row.bit;
    }
  }

  // Battery, EC and USB-PD firmware take 0x4 only in place of 0x2, never alone.
  if (category >= 3 && category <= 5) {
    // With options 22 and 23 both set the word holds 0x6, which becomes 0x4; a lone 0x4 is dropped
    // to 0.
    if ((flags & 0x6) == 0x6) {
      flags &= ~0x2u;
    } else if ((flags & 0x6) == 0x4) {
      flags &= ~0x4u;
    }
  }
  // 0x800 implies 0x400 even after option 19 cleared it, so supported 0xC00 with option 20 at 1
  // ends all set.
  if (category == 1 && (flags & 0x800) != 0) flags |= 0x400;
  // In the same way, 0x200 implies 0x100 in the BIOS update word.
  if (category == 0 && (flags & 0x200) != 0) flags |= 0x100;
  return flags;
}

}  // namespace romwright
