// Check-result bits to entries, the BIOS status mapping and the interface's type rules: pure
// functions, tested by table.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "misccommon/misc_error.h"
#include "romwright/update/bios_answer.h"
#include "romwright/update/check_results.h"
#include "romwright/update/update_interface.h"

namespace romwright {
namespace {

using testing_support::CoreFakes;

// Builds a 256-bit BIOS result with only `bit` set, numbered from the low bit of byte 0; for
// example, bit 129 gives byte 16 = 0x02. `bit` must be below 256 to stay inside the array.
std::array<uint8_t, 32> BiosResultWithBit(uint32_t bit) {
  std::array<uint8_t, 32> result{};
  result[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
  return result;
}

// Splits a 32-bit check word into little-endian bytes; for example, 0x00000010 gives {0x10, 0, 0,
// 0}.
std::array<uint8_t, 4> WordResult(uint32_t word) {
  return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
          static_cast<uint8_t>(word >> 24)};
}

// Each listed (type, bit) alone must give exactly one entry carrying the type's numeric value, the
// bit and the expected value, and a true return.
TEST(CheckResults, KnownBitsBecomeEntriesWithTheirValues) {
  struct Known {
    CheckResultType type;
    uint32_t bit;
    uint32_t value;
  };
  const Known known[] = {
      {CheckResultType::Bios, 0, 0},    {CheckResultType::Bios, 128, 1},  {CheckResultType::Bios, 129, 1},
      {CheckResultType::Bios, 130, 1},  {CheckResultType::Bios, 144, 1},  {CheckResultType::Bios, 145, 1},
      {CheckResultType::Bios, 146, 1},  {CheckResultType::Bios, 160, 1},  {CheckResultType::Me, 0, 1},
      {CheckResultType::Me, 1, 1},      {CheckResultType::Battery, 0, 0}, {CheckResultType::Battery, 4, 0},
      {CheckResultType::Ec, 0, 0},      {CheckResultType::Ec, 2, 0},      {CheckResultType::EspiEc, 0, 0},
      {CheckResultType::EspiEc, 1, 0},  {CheckResultType::UsbPd, 0, 0},   {CheckResultType::UsbPd, 2, 0},
  };
  // Each case gets a fresh fake core and entries vector, so no case sees another's entries or log
  // lines.
  for (const Known& k : known) {
    CoreFakes core;
    std::vector<CheckResultEntry> entries;
    // BIOS results are 32 bytes, while the other types take one 32-bit word; for example, EC bit 2
    // becomes word 4, which is bytes {4, 0, 0, 0}.
    const bool allKnown = k.type == CheckResultType::Bios
                              ? RecordCheckResult(k.type, BiosResultWithBit(k.bit), entries, core.log)
                              : RecordCheckResult(k.type, WordResult(1u << k.bit), entries, core.log);
    EXPECT_TRUE(allKnown) << static_cast<int>(k.type) << "/" << k.bit;
    EXPECT_EQ(entries, (std::vector<CheckResultEntry>{{static_cast<uint32_t>(k.type), k.bit, k.value}}))
        << static_cast<int>(k.type) << "/" << k.bit;
  }
}

TEST(CheckResults, UnknownBitsAreLoggedEachAndRecordedOnce) {
  CoreFakes core;
  std::vector<CheckResultEntry> entries;
  std::array<uint8_t, 32> result{};
  result[0] = 0x23;   // bits 0 (known), 1 and 5
  result[16] = 0x01;  // bit 128 (known)
  result[31] = 0x80;  // bit 255
  // False because at least one set bit has no meaning for the BIOS type.
  EXPECT_FALSE(RecordCheckResult(CheckResultType::Bios, result, entries, core.log));
  // Known bits come out in ascending bit order, then a single marker entry with value 0 stands for
  // all three unknown bits.
  EXPECT_EQ(entries, (std::vector<CheckResultEntry>{{0, 0, 0}, {0, 128, 1}, {0, kUnknownCheckResultBit, 0}}));
  EXPECT_EQ(core.LoggedTexts(), (std::vector<std::u16string>{u"Unknown error bit is set, Type=0, Bit=1",
                                                             u"Unknown error bit is set, Type=0, Bit=5",
                                                             u"Unknown error bit is set, Type=0, Bit=255"}));

  // A bit known for one type is unknown for another: EC bit 3, battery bit 5, eSPI EC bit 2.
  for (const auto& [type, bit] : {std::pair{CheckResultType::Ec, 3u}, std::pair{CheckResultType::Battery, 5u},
                                  std::pair{CheckResultType::EspiEc, 2u}, std::pair{CheckResultType::Me, 31u}}) {
    // A new vector for each pair; the shared log is not checked here.
    std::vector<CheckResultEntry> other;
    EXPECT_FALSE(RecordCheckResult(type, WordResult(1u << bit), other, core.log));
    EXPECT_EQ(other, (std::vector<CheckResultEntry>{{static_cast<uint32_t>(type), kUnknownCheckResultBit, 0}}));
  }
}

// The 32 bytes print as uppercase hex, four bytes per dash-separated group, after a leading space.
TEST(CheckResults, BiosResultLineShowsTheBytesInEightGroups) {
  CoreFakes core;
  std::array<uint8_t, 32> result{};
  // Byte i holds i * 8 + 1, so byte 31 is 249 = 0xF9 and the last group reads E1E9F1F9.
  for (size_t i = 0; i < result.size(); ++i) result[i] = static_cast<uint8_t>(i * 8 + 1);
  LogBiosCheckResult(core.log, result);
  EXPECT_EQ(core.LoggedTexts(),
            std::vector<std::u16string>{
                u" Result=01091119-21293139-41495159-61697179-81899199-A1A9B1B9-C1C9D1D9-E1E9F1F9"});
}

// A nonzero call result yields CallFailed whatever the status byte; otherwise the status, and for
// 0xE3 or 0xE4 the capsule type, picks the result.
TEST(BiosAnswer, MapsTheBiosStatusToAnUpdaterStatus) {
  struct Case {
    uint32_t callResult;
    uint8_t status;
    CapsuleType capsule;
    UpdaterStatus expected;
  };
  using enum UpdaterStatus;
  // 0xE3 and 0xE4 mean BiosWithMeNotAllowed only for a BIOS-with-ME capsule and UnsupportedCapsule
  // for others; 0xE1, 0xE2 and 0xEF are refusals for any type; 0x02, 0x04 and 0xFF fall through to
  // CallFailed.
  const Case cases[] = {
      {0, 0x00, CapsuleType::Bios, Done},
      {0, 0x01, CapsuleType::Bios, BiosError},
      {0, 0xE0, CapsuleType::Bios, BiosNotReady},
      {0, 0xE1, CapsuleType::Bios, CapsuleRefused},
      {0, 0xE2, CapsuleType::Battery, CapsuleRefused},
      {0, 0xEF, CapsuleType::EspiEc, CapsuleRefused},
      {0, 0xE3, CapsuleType::BiosWithMe, BiosWithMeNotAllowed},
      {0, 0xE4, CapsuleType::BiosWithMe, BiosWithMeNotAllowed},
      {0, 0xE3, CapsuleType::Bios, UnsupportedCapsule},
      {0, 0xE4, CapsuleType::UsbPd0, UnsupportedCapsule},
      {0, 0xF0, CapsuleType::Bios, BiosCodeF0},
      {0, 0x02, CapsuleType::Bios, CallFailed},
      {0, 0x04, CapsuleType::Bios, CallFailed},
      {0, 0xFF, CapsuleType::Bios, CallFailed},
      {MiscCommon::MISC_ERROR_DEVICE_IO, 0x00, CapsuleType::Bios, CallFailed},
      {MiscCommon::MISC_ERROR_UNSUPPORTED, 0x00, CapsuleType::BiosWithMe, CallFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusFromBiosAnswer(c.callResult, c.status, c.capsule), c.expected)
        << "result " << c.callResult << " status 0x" << std::hex << int{c.status};
  }
  // A failed device call reports 2 even with status 0, while a successful call reports the BIOS
  // status unchanged.
  EXPECT_EQ(ErrValue(MiscCommon::MISC_ERROR_DEVICE_IO, 0), 2u);
  EXPECT_EQ(ErrValue(MiscCommon::MISC_SUCCESS, 0xE1), 0xE1u);
}

// Support and the upload flag both follow the interface version: BIOS needs 0.4, LPC EC 0.5, eSPI
// EC 0.6, and 1.0 ranks above 0.6. LPC EC still has flag 1 below 0.5, where it is unsupported.
TEST(UpdateInterface, TypesAndUploadFlagsByInterfaceVersion) {
  struct Case {
    uint16_t major, minor;
    CapsuleType type;
    bool supported;
    std::optional<uint16_t> flag;
  };
  const Case cases[] = {
      {0, 3, CapsuleType::Bios, false, 0},         {0, 4, CapsuleType::Bios, true, 2},
      {0, 3, CapsuleType::LpcEc, false, 1},        {0, 4, CapsuleType::LpcEc, false, 1},
      {0, 5, CapsuleType::LpcEc, true, 5},         {0, 3, CapsuleType::BiosWithMe, false, std::nullopt},
      {0, 4, CapsuleType::BiosWithMe, true, 3},    {0, 4, CapsuleType::Battery, false, std::nullopt},
      {0, 5, CapsuleType::Battery, true, 4},       {0, 5, CapsuleType::BaseEc, true, 6},
      {0, 5, CapsuleType::EspiEc, false, std::nullopt}, {0, 6, CapsuleType::EspiEc, true, 7},
      {0, 6, CapsuleType::UsbPd0, true, 8},        {0, 6, CapsuleType::UsbPd1, true, 8},
      {1, 0, CapsuleType::UsbPd1, true, 8},        {0, 9, CapsuleType::Unknown, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Only the version is set; every other field keeps its default.
    UpdateInterface updateInterface;
    updateInterface.major = c.major;
    updateInterface.minor = c.minor;
    EXPECT_EQ(InterfaceSupportsType(updateInterface, c.type), c.supported)
        << c.major << "." << c.minor << " type " << static_cast<int>(c.type);
    EXPECT_EQ(UploadFlag(updateInterface, c.type), c.flag) << c.major << "." << c.minor << " type "
                                                           << static_cast<int>(c.type);
  }
}

}  // namespace
}  // namespace romwright
