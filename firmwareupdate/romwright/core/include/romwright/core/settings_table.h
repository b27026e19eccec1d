// The settings of the update program: one row per key of the section "Settings" of the settings
// file, with its built-in default and whether the command line may set it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace romwright {

// Index into the settings table; the order is the table's.
enum class PolicyKey : uint32_t {
  AdminRequired,
  SetExitCode,
  IniFileVersion,
  UiMode,
  RequiresACAndBattery,
  NoShutdownInTool,
  UiDisplayEcMessage,
  LogLevel,
  LogFile,
  LimitModelRegEx,
  LimitMachineIdRegEx,
  PermitDifferentMajor,
  PermitDifferentMinor,
  PermitM00ToM00,
  PermitM00ToMxx,
  PermitMxxToMxx,
  PermitMxxToMyy,
  PermitMxxToM00,
  PermitFromSampleBios,
  PermitToSampleBios,
  LimitVersionRegEx,
  SameVersionPolicy,
  DowngradePolicy,
  IgnoreVersion,
  IgnoreComputrace,
  IntelATPolicy,
  CheckSVP,
  BitLockerPolicyWin8,
  BitLockerPolicyWin7,
  ShutdownAfterUpdate,
  OmitKeys,
  StopAfterUpdate,
  UseNewBiosToUpdate,
  PreserveNVRAM,
  PreserveSetup,
  PreserveUEFIVariables,
  PreserveMiscData,
  ClearCMOS,
  RequireWinPE,
  LimitVersionStr,
  IntelATPolicyTimer,
  IgnoreBlackList,
  AdditionalCheck,
  UseShutdownApi,
  MePolicy,
  RequiresACAndBatteryInBios,
  PreservePassword,
  PreserveSecureBootSetup,
  CheckHddLock,
  CheckPasswordEncoding,
  CheckOnly,
  PreserveTxeData,
  UseExternalRom,
  RequiredEcVersionList,
  CheckNvramCompatibility,
  ClearPreservedVariable,
  LimitSerialNumberRegEx,
  PreserveMemoryConfig,
  UseSystemMedia,
  PreserveSIEv2Data,
  CopyVariable,
  DeleteVariable,
  Count,
};

struct PolicyRow {
  PolicyKey key;
  std::u16string_view name;  // INI key and command-line option name
  int32_t defaultValue;
  // A row with a string default is a string setting; all others are integer settings.
  std::optional<std::u16string_view> stringDefault;
  bool commandLine;

  bool IsString() const { return stringDefault.has_value(); }
};

inline constexpr std::u16string_view kSettingsSection = u"Settings";
inline constexpr uint32_t kCurrentIniFileVersion = 17;

std::span<const PolicyRow> PolicyTable();
// Null for an index without a row.
const PolicyRow* FindPolicyRow(PolicyKey key);
// Null when no key matches; case is ignored as Windows ignores it.
const PolicyRow* FindPolicyRowByName(std::u16string_view name);

}  // namespace romwright
