// The program's settings: the section "Settings" of the settings file, read by key through the
// settings table (a missing key yields the table's default). The file is written for each run
// from the built-in default, changed by the command line, and deleted when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/system.h"
#include "romwright/core/log.h"
#include "romwright/core/settings_table.h"

namespace romwright {

class CSecureUpdateSettings;

struct PolicySettingsPorts {
  platform::IniProfile& ini;
  platform::FileSystem& files;
  platform::System& system;  // the command line
  platform::CommandLineSplitter& commandLine;
  CLog& log;
};

class CPolicySettings {
 public:
  static constexpr uint32_t kInitialStringBuffer = 1024;

  CPolicySettings(const PolicySettingsPorts& ports, bool keepFile, bool readOnly);
  // Deletes the file unless it is to be kept or was only read.
  ~CPolicySettings();
  CPolicySettings(const CPolicySettings&) = delete;
  CPolicySettings& operator=(const CPolicySettings&) = delete;

  // Binds the settings to the file and stamps a file without a version with the current one.
  void Load(const std::u16string& path);
  bool loaded() const { return loaded_; }
  const std::u16string& path() const { return path_; }

  uint32_t GetInt(PolicyKey key);
  std::u16string GetString(PolicyKey key);
  bool SetInt(PolicyKey key, uint32_t value);
  bool SetString(PolicyKey key, const std::u16string& text);

  // key=value options (only the keys marked for the command line unless all are allowed) and,
  // with UseExternalRom set, the first positional argument as the ROM file.
  void ParseCommandLine(std::u16string& romFile, bool allOptionsAllowed);

  // Sets update options 0 to 20 from the settings.
  void ApplyUpdateOptions(CSecureUpdateSettings& updater, bool onBuiltInList);

  bool IsOnBuiltInList(std::u16string_view machineId, std::u16string_view biosVersion) const;

 private:
  // The row of `key` when it exists and a file is bound; logs why not otherwise.
  const PolicyRow* ReadableRow(PolicyKey key);
  void ApplyOption(std::u16string_view argument, size_t equalsPos, bool allOptionsAllowed);
  void ApplyPositional(const std::u16string& argument, std::u16string& romFile);

  PolicySettingsPorts ports_;
  bool keepFile_;
  bool readOnly_;
  bool loaded_ = false;
  std::u16string path_;
};

}  // namespace romwright
