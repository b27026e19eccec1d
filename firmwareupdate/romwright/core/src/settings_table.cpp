/*
 * Holds the fixed table of policy keys. Each row gives the key, its name in the settings file and
 * on the command line, the integer default, an optional string default and whether the command
 * line may set it. Compile-time checks keep exactly one row per key, stored at the key's own
 * index, so lookup by key is a direct index and lookup by name is a linear, case-insensitive scan.
 */
#include "romwright/core/settings_table.h"

#include "base/text.h"

namespace romwright {
namespace {

using K = PolicyKey;
// kCmd rows may be set from the command line; kFileOnly rows need allOptionsAllowed there.
constexpr bool kCmd = true;
constexpr bool kFileOnly = false;
// kInt rows carry no string default; kEmpty rows default to empty text.
constexpr std::optional<std::u16string_view> kInt = std::nullopt;
constexpr std::optional<std::u16string_view> kEmpty = std::u16string_view(u"");

// A new row must go at its key's position in PolicyKey, or the checks below fail to compile.
constexpr PolicyRow kRows[] = {
    {K::AdminRequired, u"AdminRequired", 1, kInt, kFileOnly},
    {K::SetExitCode, u"SetExitCode", 0, kInt, kCmd},
    {K::IniFileVersion, u"IniFileVersion", 0, kInt, kFileOnly},
    {K::UiMode, u"UiMode", 0, kInt, kCmd},
    {K::RequiresACAndBattery, u"RequiresACAndBattery", 1, kInt, kCmd},
    {K::NoShutdownInTool, u"NoShutdownInTool", 0, kInt, kCmd},
    {K::UiDisplayEcMessage, u"UiDisplayEcMessage", 0, kInt, kFileOnly},
    {K::LogLevel, u"LogLevel", 1, kInt, kCmd},
    {K::LogFile, u"LogFile", 0, kEmpty, kCmd},
    {K::LimitModelRegEx, u"LimitModelRegEx", 0, kEmpty, kFileOnly},
    {K::LimitMachineIdRegEx, u"LimitMachineIdRegEx", 0, kEmpty, kFileOnly},
    {K::PermitDifferentMajor, u"PermitDifferentMajor", 0, kInt, kFileOnly},
    {K::PermitDifferentMinor, u"PermitDifferentMinor", 0, kInt, kFileOnly},
    {K::PermitM00ToM00, u"PermitM00ToM00", 1, kInt, kFileOnly},
    {K::PermitM00ToMxx, u"PermitM00ToMxx", 1, kInt, kFileOnly},
    {K::PermitMxxToMxx, u"PermitMxxToMxx", 1, kInt, kFileOnly},
    {K::PermitMxxToMyy, u"PermitMxxToMyy", 0, kInt, kFileOnly},
    {K::PermitMxxToM00, u"PermitMxxToM00", 0, kInt, kFileOnly},
    {K::PermitFromSampleBios, u"PermitFromSampleBios", 0, kInt, kFileOnly},
    {K::PermitToSampleBios, u"PermitToSampleBios", 0, kInt, kFileOnly},
    {K::LimitVersionRegEx, u"LimitVersionRegEx", 0, kEmpty, kFileOnly},
    {K::SameVersionPolicy, u"SameVersionPolicy", 2, kInt, kFileOnly},
    {K::DowngradePolicy, u"DowngradePolicy", 2, kInt, kFileOnly},
    {K::IgnoreVersion, u"IgnoreVersion", 0, kInt, kFileOnly},
    {K::IgnoreComputrace, u"IgnoreComputrace", 0, kInt, kFileOnly},
    {K::IntelATPolicy, u"IntelATPolicy", 3, kInt, kFileOnly},
    {K::CheckSVP, u"CheckSVP", 1, kInt, kFileOnly},
    {K::BitLockerPolicyWin8, u"BitLockerPolicyWin8", 1, kInt, kFileOnly},
    {K::BitLockerPolicyWin7, u"BitLockerPolicyWin7", 2, kInt, kFileOnly},
    {K::ShutdownAfterUpdate, u"ShutdownAfterUpdate", 0, kInt, kCmd},
    {K::OmitKeys, u"OmitKeys", 1, kInt, kFileOnly},
    {K::StopAfterUpdate, u"StopAfterUpdate", 0, kInt, kFileOnly},
    {K::UseNewBiosToUpdate, u"UseNewBiosToUpdate", 2, kInt, kFileOnly},
    {K::PreserveNVRAM, u"PreserveNVRAM", 1, kInt, kFileOnly},
    {K::PreserveSetup, u"PreserveSetup", 0, kInt, kFileOnly},
    {K::PreserveUEFIVariables, u"PreserveUEFIVariables", 1, kInt, kFileOnly},
    {K::PreserveMiscData, u"PreserveMiscData", 1, kInt, kFileOnly},
    {K::ClearCMOS, u"ClearCMOS", 0, kInt, kFileOnly},
    {K::RequireWinPE, u"RequireWinPE", 0, kInt, kFileOnly},
    {K::LimitVersionStr, u"LimitVersionStr", 0, kEmpty, kFileOnly},
    {K::IntelATPolicyTimer, u"IntelATPolicyTimer", 3600, kInt, kFileOnly},
    {K::IgnoreBlackList, u"IgnoreBlackList", 0, kEmpty, kFileOnly},
    {K::AdditionalCheck, u"AdditionalCheck", 0, kEmpty, kFileOnly},
    {K::UseShutdownApi, u"UseShutdownApi", 0, kInt, kCmd},
    {K::MePolicy, u"MePolicy", 0, kInt, kFileOnly},
    {K::RequiresACAndBatteryInBios, u"RequiresACAndBatteryInBios", 0, kInt, kCmd},
    {K::PreservePassword, u"PreservePassword", 0, kInt, kFileOnly},
    {K::PreserveSecureBootSetup, u"PreserveSecureBootSetup", 1, kInt, kFileOnly},
    {K::CheckHddLock, u"CheckHddLock", 1, kInt, kFileOnly},
    {K::CheckPasswordEncoding, u"CheckPasswordEncoding", 1, kInt, kFileOnly},
    {K::CheckOnly, u"CheckOnly", 0, kInt, kCmd},
    {K::PreserveTxeData, u"PreserveTxeData", 1, kInt, kFileOnly},
    {K::UseExternalRom, u"UseExternalRom", 0, kInt, kFileOnly},
    {K::RequiredEcVersionList, u"RequiredEcVersionList", 0,
     std::u16string_view(u"0x20;V1.50L18, 0x29;V2.00L17, 0x21;V1.00L21, 0x21;V1.50L18, 0x1F;V1.00L16"), kCmd},
    {K::CheckNvramCompatibility, u"CheckNvramCompatibility", 1, kInt, kFileOnly},
    {K::ClearPreservedVariable, u"ClearPreservedVariable", 0, kInt, kFileOnly},
    {K::LimitSerialNumberRegEx, u"LimitSerialNumberRegEx", 0, kEmpty, kFileOnly},
    {K::PreserveMemoryConfig, u"PreserveMemoryConfig", 1, kInt, kFileOnly},
    {K::UseSystemMedia, u"UseSystemMedia", 2, kInt, kFileOnly},
    {K::PreserveSIEv2Data, u"PreserveSIEv2Data", 2, kInt, kFileOnly},
    {K::CopyVariable, u"CopyVariable", 0, kEmpty, kFileOnly},
    {K::DeleteVariable, u"DeleteVariable", 0, kEmpty, kFileOnly},
};

// A missing or extra row fails here.
static_assert(std::size(kRows) == static_cast<size_t>(PolicyKey::Count), "one row per key");

// Every row's key must equal its index, which FindPolicyRow relies on.
constexpr bool RowsFollowKeyOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<size_t>(kRows[i].key) != i) return false;
  }
  return true;
}
// Checked at compile time, so a table out of order never builds.
static_assert(RowsFollowKeyOrder(), "the key is the row's index");

}  // namespace

// Exposes the whole table in key order.
std::span<const PolicyRow> PolicyTable() { return kRows; }

const PolicyRow* FindPolicyRow(PolicyKey key) {
  const auto index = static_cast<size_t>(key);
  // Any value at or past the row count, such as PolicyKey::Count, gives nullptr.
  return index < std::size(kRows) ? &kRows[index] : nullptr;
}

const PolicyRow* FindPolicyRowByName(std::u16string_view name) {
  for (const PolicyRow& row : kRows) {
    // The first row whose name matches wins; an unknown name gives nullptr.
    if (base::EqualsIgnoreCase(row.name, name)) return &row;
  }
  return nullptr;
}

}  // namespace romwright
