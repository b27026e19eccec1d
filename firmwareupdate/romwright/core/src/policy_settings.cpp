/*
 * Reads and writes update policies stored as named keys in one section of a settings file, using
 * the shared table for each key's name and defaults. Load must come first: until it sets the path,
 * reads return 0 or empty text and log the problem. ParseCommandLine writes key=value options into
 * the file and picks the ROM file, and ApplyUpdateOptions turns the stored values into numbered
 * updater options. Unless the object is read-only or told to keep the file, the destructor deletes
 * it.
 */
#include "romwright/core/policy_settings.h"

#include <vector>

#include "base/format.h"
#include "built_in_list.h"
#include "romwright/core/command_line_number.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {
namespace {

const std::u16string& Section() {
  static const std::u16string section(kSettingsSection);
  return section;
}

}  // namespace

CPolicySettings::CPolicySettings(const PolicySettingsPorts& ports, bool keepFile, bool readOnly)
    : ports_(ports), keepFile_(keepFile), readOnly_(readOnly) {}

CPolicySettings::~CPolicySettings() {
  if (!path_.empty() && !keepFile_ && !readOnly_) ports_.files.Delete(path_);
}

void CPolicySettings::Load(const std::u16string& path) {
  path_ = path;
  loaded_ = true;
  if (readOnly_) return;
  // IniFileVersion defaults to 0, so a file that lacks it is stamped with the current version.
  if (GetInt(PolicyKey::IniFileVersion) == 0) {
    ports_.ini.WriteString(Section(), std::u16string(FindPolicyRow(PolicyKey::IniFileVersion)->name),
                           base::Format(u"%u", kCurrentIniFileVersion), path_);
  }
}

const PolicyRow* CPolicySettings::ReadableRow(PolicyKey key) {
  const PolicyRow* row = FindPolicyRow(key);
  if (row == nullptr) {
    ports_.log.LogAt(CLog::kDetailLevel, u"Undefined Policy = %u", static_cast<uint32_t>(key));
    return nullptr;
  }
  if (!loaded_) {
    ports_.log.LogAt(CLog::kDetailLevel, u"Uninitialized ini file");
    return nullptr;
  }
  return row;
}

uint32_t CPolicySettings::GetInt(PolicyKey key) {
  const PolicyRow* row = ReadableRow(key);
  if (row == nullptr) return 0;
  // The file's value wins; a key that is not in the file reads as the row's integer default.
  return ports_.ini.GetInt(Section(), std::u16string(row->name), row->defaultValue, path_);
}

std::u16string CPolicySettings::GetString(PolicyKey key) {
  const PolicyRow* row = ReadableRow(key);
  if (row == nullptr) return {};
  // Rows without a string default read with empty text as their default.
  const std::u16string defaultText(row->stringDefault.value_or(u""));
  std::u16string value;
  // A value that filled the buffer may have been cut: ask again with twice the room.
  for (uint32_t size = kInitialStringBuffer;; size *= 2) {
    const uint32_t length = ports_.ini.GetString(Section(), std::u16string(row->name), defaultText, size, value, path_);
    // For a size of 256, an answer of 255 units asks again with 512. The cap stops the doubling at
    // 0x80000000, before the 32-bit size could wrap.
    if (length != size - 1 || size > 0x40000000u) break;
  }
  return value;
}

bool CPolicySettings::SetInt(PolicyKey key, uint32_t value) {
  if (readOnly_) return false;
  // An equal current value returns true without writing.
  if (GetInt(key) == value) return true;
  const PolicyRow* row = FindPolicyRow(key);
  if (row == nullptr || !loaded_) return false;
  return ports_.ini.WriteString(Section(), std::u16string(row->name), base::Format(u"%u", value), path_);
}

bool CPolicySettings::SetString(PolicyKey key, const std::u16string& text) {
  if (readOnly_) return false;
  if (GetString(key) == text) return true;
  const PolicyRow* row = FindPolicyRow(key);
  if (row == nullptr || !loaded_) return false;
  return ports_.ini.WriteString(Section(), std::u16string(row->name), text, path_);
}

void CPolicySettings::ParseCommandLine(std::u16string& romFile, bool allOptionsAllowed) {
  romFile.clear();
  std::vector<std::u16string> arguments;
  if (!ports_.commandLine.Split(ports_.system.CommandLine(), arguments)) return;
  // Index 0 is the program itself and is skipped; a later option overwrites an earlier one.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const size_t equalsPos = arguments[i].find(u'=');
    // The argument is split at the first '=' only: "A=b=c" sets key A to "b=c".
    if (equalsPos != std::u16string::npos) {
      ApplyOption(arguments[i], equalsPos, allOptionsAllowed);
    } else {
      ApplyPositional(arguments[i], romFile);
    }
  }
}

void CPolicySettings::ApplyOption(std::u16string_view argument, size_t equalsPos, bool allOptionsAllowed) {
  const std::u16string_view key = argument.substr(0, equalsPos);
  const std::u16string_view value = argument.substr(equalsPos + 1);
  // Names match case-insensitively.
  const PolicyRow* row = FindPolicyRowByName(key);
  if (row == nullptr) {
    ports_.log.LogAt(CLog::kDetailLevel, u"Unknown option '%s' ignored.", key);
    return;
  }
  // Rows marked for the file only need allOptionsAllowed.
  if (!row->commandLine && !allOptionsAllowed) {
    ports_.log.LogAt(CLog::kDetailLevel, u"Option '%s' cannot be used in command line", key);
    return;
  }
  if (row->IsString()) {
    // The value goes into the settings file as one line; a line break in it would add keys of
    // its own, including those the command line may not set.
    if (value.find_first_of(u"\r\n") != std::u16string_view::npos) {
      ports_.log.LogAt(CLog::kDetailLevel, u"Option '%s' has a line break in its value and is ignored.", key);
      return;
    }
    SetString(row->key, std::u16string(value));
  } else {
    SetInt(row->key, ParseCommandLineNumber(value));
  }
}

void CPolicySettings::ApplyPositional(const std::u16string& argument, std::u16string& romFile) {
  // Positional arguments are ignored unless UseExternalRom is set; the first one kept becomes the
  // ROM file.
  if (GetInt(PolicyKey::UseExternalRom) == 0) return;
  if (romFile.empty()) {
    romFile = argument;
  } else {
    ports_.log.LogAt(CLog::kDetailLevel, u"ROM file is already specified and ignored, '%s'", argument);
  }
}

void CPolicySettings::ApplyUpdateOptions(CSecureUpdateSettings& updater, bool onBuiltInList) {
  // Turns a zero setting into 1 and any other value into 0.
  auto isZero = [this](PolicyKey key) -> uint32_t { return GetInt(key) == 0 ? 1 : 0; };

  updater.SetOption(9, GetInt(PolicyKey::PreserveMiscData));
  updater.SetOption(10, GetInt(PolicyKey::PreserveNVRAM));
  updater.SetOption(11, GetInt(PolicyKey::PreserveSetup));
  updater.SetOption(12, GetInt(PolicyKey::PreserveUEFIVariables));
  updater.SetOption(13, isZero(PolicyKey::PreservePassword));
  updater.SetOption(14, GetInt(PolicyKey::PreserveSecureBootSetup));
  updater.SetOption(15, isZero(PolicyKey::PreserveTxeData));
  updater.SetOption(0, GetInt(PolicyKey::OmitKeys));
  updater.SetOption(1, isZero(PolicyKey::StopAfterUpdate));
  updater.SetOption(2, isZero(PolicyKey::ShutdownAfterUpdate));
  updater.SetOption(3, 0);
  updater.SetOption(4, GetInt(PolicyKey::ClearCMOS));
  updater.SetOption(8, isZero(PolicyKey::UseShutdownApi));

  if (updater.IsOptionAvailable(16)) updater.SetOption(16, isZero(PolicyKey::ClearPreservedVariable));

  if (updater.IsOptionAvailable(18) && updater.IsOptionAvailable(17)) {
    const uint32_t memoryConfig = GetInt(PolicyKey::PreserveMemoryConfig);
    // Bit 0 feeds option 17 and bit 1 feeds option 18: 3 sets both, 1 sets only 17, and 2 or any
    // value from 4 up leaves both as they were.
    if (memoryConfig < 4 && memoryConfig != 2) {
      updater.SetOption(17, memoryConfig & 0x1);
      updater.SetOption(18, (memoryConfig >> 1) & 0x1);
    }
  }

  if (updater.IsOptionAvailable(19) && updater.IsOptionAvailable(20)) {
    // Both are cleared first; PreserveSIEv2Data 1 sets 19, 2 sets 20, and other values leave both
    // at 0.
    updater.SetOption(19, 0);
    updater.SetOption(20, 0);
    const uint32_t sieV2 = GetInt(PolicyKey::PreserveSIEv2Data);
    if (sieV2 == 1) updater.SetOption(19, 1);
    if (sieV2 == 2) updater.SetOption(20, 1);
  }

  updater.SetOption(5, 0);
  const uint32_t useNewBios = GetInt(PolicyKey::UseNewBiosToUpdate);
  // Option 5 is 1 when UseNewBiosToUpdate is 1, or when it is 2, the machine is on the built-in
  // list and IgnoreBlackList is 0.
  if (useNewBios == 1 ||
      (useNewBios == 2 && GetInt(PolicyKey::IgnoreBlackList) == 0 && onBuiltInList)) {
    updater.SetOption(5, 1);
  }

  uint32_t acAndBattery = GetInt(PolicyKey::RequiresACAndBatteryInBios);
  // Value 2 asks for both options 6 and 7. Without option 7 it falls back to 1, giving 6=1 and
  // 7=0.
  if (acAndBattery == 2 && !updater.IsOptionAvailable(7)) acAndBattery = 1;
  updater.SetOption(6, acAndBattery != 0 ? 1 : 0);
  updater.SetOption(7, acAndBattery == 2 ? 1 : 0);
}

bool CPolicySettings::IsOnBuiltInList(std::u16string_view machineId, std::u16string_view biosVersion) const {
  return romwright::IsOnBuiltInList(BuiltInRules(), machineId, biosVersion);
}

}  // namespace romwright
