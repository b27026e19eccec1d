/*
 * Exercises the option table's initial values and its category and bit mapping, which options each
 * capsule type lets through when every bit is supported, and how the supported mask narrows them.
 * It also checks the flag words Flags builds, including the 0x6, 0x800 and 0x200 rules.
 */
#include "romwright/model/secure_update_settings.h"

#include <gtest/gtest.h>

#include <set>

namespace romwright {
namespace {

TEST(SecureUpdateSettings, StartsWithTheInitialValues) {
  // These are the options whose initial value in the table is 1; every other option starts at 0.
  const std::set<uint32_t> ones = {0, 1, 2, 8, 9, 12, 13, 14, 15, 16, 17, 18, 20, 22, 25, 27, 31, 33, 36};
  CSecureUpdateSettings settings;
  for (uint32_t n = 0; n < CSecureUpdateSettings::kOptionCount; ++n) {
    EXPECT_EQ(settings.Option(n), ones.count(n) ? 1u : 0u) << "option " << n;
  }
  // One past the last option reads as 0.
  EXPECT_EQ(settings.Option(38), 0u);
}

TEST(SecureUpdateSettings, OptionsMapToCategoriesAndBits) {
  struct {
    uint32_t option, category, bit;
  } cases[] = {{0, 0, 0x1}, {5, 0, 0x20}, {6, 0, 0x100}, {7, 0, 0x200}, {8, 0, 0x40}, {9, 1, 0x1},
               {20, 1, 0x800}, {21, 3, 0x1}, {23, 3, 0x4}, {24, 4, 0x1}, {30, 4, 0x40}, {31, 4, 0x100},
               {34, 4, 0x800}, {35, 5, 0x1}, {37, 5, 0x4}};
  for (const auto& c : cases) {
    EXPECT_EQ(CSecureUpdateSettings::OptionCategory(c.option), c.category) << c.option;
    EXPECT_EQ(CSecureUpdateSettings::OptionBit(c.option), c.bit) << c.option;
  }
}

// All bits supported in every category, so that only the capsule filters decide.
CSecureUpdateSettings AllSupported(CapsuleType type, bool interfaceSupportsType = true) {
  CSecureUpdateSettings settings;
  settings.SetCapsule(type, interfaceSupportsType);
  // Category 2 is left out because SetSupportedMask would ignore it anyway.
  for (uint32_t category : {0u, 1u, 3u, 4u, 5u}) settings.SetSupportedMask(category, 0xFFFFFFFF);
  return settings;
}

std::set<uint32_t> Available(const CSecureUpdateSettings& settings) {
  std::set<uint32_t> options;
  for (uint32_t n = 0; n < CSecureUpdateSettings::kOptionCount; ++n) {
    if (settings.IsOptionAvailable(n)) options.insert(n);
  }
  return options;
}

std::set<uint32_t> Range(uint32_t first, uint32_t last) {
  std::set<uint32_t> options;
  // Inclusive at both ends.
  for (uint32_t n = first; n <= last; ++n) options.insert(n);
  return options;
}

TEST(SecureUpdateSettings, CapsuleTypeFiltersTheOptions) {
  EXPECT_EQ(Available(AllSupported(CapsuleType::Bios)), Range(0, 20));
  EXPECT_EQ(Available(AllSupported(CapsuleType::BiosWithMe)), Range(0, 20));
  EXPECT_EQ(Available(AllSupported(CapsuleType::Battery)), Range(21, 23));
  // An LPC EC capsule gets options 24 to 32, since the default filter drops 33 and 34.
  EXPECT_EQ(Available(AllSupported(CapsuleType::LpcEc)), Range(24, 32));
  // Without typed uploads only option 2 is offered, even though it belongs to category 0 and the
  // capsule is an EC one.
  EXPECT_EQ(Available(AllSupported(CapsuleType::LpcEc, false)), std::set<uint32_t>{2});
  std::set<uint32_t> baseEc = Range(24, 31);
  baseEc.insert(33);
  EXPECT_EQ(Available(AllSupported(CapsuleType::BaseEc)), baseEc);
  std::set<uint32_t> espiEc = Range(24, 31);
  espiEc.insert(34);
  EXPECT_EQ(Available(AllSupported(CapsuleType::EspiEc)), espiEc);
  EXPECT_EQ(Available(AllSupported(CapsuleType::UsbPd0)), Range(35, 37));
  EXPECT_EQ(Available(AllSupported(CapsuleType::UsbPd1)), Range(35, 37));
  // Unknown fits no category, so nothing is available even with every bit supported.
  EXPECT_EQ(Available(AllSupported(CapsuleType::Unknown)), std::set<uint32_t>{});
}

TEST(SecureUpdateSettings, SupportedMaskDecidesWithinTheCategory) {
  CSecureUpdateSettings settings;
  settings.SetCapsule(CapsuleType::Bios, true);
  // 0x40 in category 0 is option 8, because the bits are not in option order.
  settings.SetSupportedMask(0, 0x40);   // option 8 only
  settings.SetSupportedMask(1, 0x800);  // option 20 only
  EXPECT_EQ(Available(settings), (std::set<uint32_t>{8, 20}));
  settings.ClearSupportedMasks();
  // Clearing the masks removes every option, since availability needs a supported bit.
  EXPECT_EQ(Available(settings), std::set<uint32_t>{});
}

struct FlagCase {
  const char* name;
  CapsuleType type;
  uint32_t category;
  uint32_t supported;
  std::vector<std::pair<uint32_t, uint32_t>> values;  // option, value
  uint32_t expected;
};

class SecureUpdateFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(SecureUpdateFlags, BuildsTheFlagWord) {
  const FlagCase& c = GetParam();
  CSecureUpdateSettings settings;
  settings.SetCapsule(c.type, true);
  settings.SetSupportedMask(c.category, c.supported);
  // Every option is zeroed first so that the table's initial values do not leak into the expected
  // words.
  for (uint32_t n = 0; n < CSecureUpdateSettings::kOptionCount; ++n) settings.SetOption(n, 0);
  for (auto [option, value] : c.values) settings.SetOption(option, value);
  EXPECT_EQ(settings.Flags(c.category), c.expected);
}

// Worked cases: Ec6Becomes4 sets 0x2, 0x4 and 0x100, giving 0x106 and then 0x104. In
// Battery1Unaffected the word is 0x5, and the lone 0x4 is cleared to leave 0x1.
// MigrationClearsZeroOptions makes options 9 and 10 available and clears 0x2 because option 10 is
// 0. MigrationBothCleared leaves options 19 and 20 at 0, which clears 0x400 and 0x800.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecureUpdateFlags,
    testing::Values(
        FlagCase{"Battery6Becomes4", CapsuleType::Battery, 3, 0x7, {{22, 1}, {23, 1}}, 0x4},
        FlagCase{"Battery4AloneCleared", CapsuleType::Battery, 3, 0x7, {{23, 1}}, 0x0},
        FlagCase{"Battery2Stays", CapsuleType::Battery, 3, 0x7, {{22, 1}}, 0x2},
        FlagCase{"Battery1Unaffected", CapsuleType::Battery, 3, 0x7, {{21, 7}, {23, 1}}, 0x1},
        FlagCase{"UnavailableOptionIgnored", CapsuleType::Battery, 3, 0x1, {{21, 1}, {22, 1}}, 0x1},
        FlagCase{"Ec6Becomes4", CapsuleType::LpcEc, 4, 0xFFF, {{25, 1}, {26, 1}, {31, 1}}, 0x104},
        FlagCase{"UsbPd6Becomes4", CapsuleType::UsbPd0, 5, 0x7, {{36, 1}, {37, 1}}, 0x4},
        FlagCase{"Bios0x200Adds0x100", CapsuleType::Bios, 0, 0x3FF, {{7, 1}}, 0x300},
        FlagCase{"BiosValuesNotReduced", CapsuleType::Bios, 0, 0x3FF, {{0, 5}, {8, 1}}, 0x41},
        FlagCase{"MigrationStartsAllSet", CapsuleType::Bios, 1, 0x0, {}, 0xFFFFFFFF},
        FlagCase{"MigrationClearsZeroOptions", CapsuleType::Bios, 1, 0x3, {{9, 1}}, 0xFFFFFFFD},
        FlagCase{"Migration0x800Adds0x400", CapsuleType::Bios, 1, 0xC00, {{20, 1}}, 0xFFFFFFFF},
        FlagCase{"MigrationBothCleared", CapsuleType::Bios, 1, 0xC00, {}, 0xFFFFF3FF},
        FlagCase{"WrongCapsuleGivesNothing", CapsuleType::Battery, 0, 0x3FF, {{0, 1}}, 0x0}),
    [](const testing::TestParamInfo<FlagCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace romwright
