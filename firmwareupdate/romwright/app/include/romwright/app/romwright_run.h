// The update program's run sequence over the ports it needs. Holds the process-wide objects
// of the program (settings, log, error reporting) for the length of one run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/command_line.h"
#include "platform/decompressor.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/user_interface.h"
#include "romwright/core/error_reporting.h"
#include "romwright/core/log.h"
#include "romwright/core/message_box.h"
#include "romwright/core/payloads.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

inline constexpr char16_t kProgramVersion[] = u"V2.12L10 M00";
inline constexpr char16_t kProgramBitness[] = u"64bit";
inline constexpr char16_t kCompanyFolder[] = u"Korvelant";
inline constexpr char16_t kProductFolder[] = u"Romwright";
inline constexpr char16_t kSettingsFileName[] = u"Romwright.ini";
inline constexpr char16_t kLogFileName[] = u"Romwright.log";

// The ports the update program uses.
struct RomwrightPorts {
  platform::FileSystem& files;
  platform::System& system;
  platform::IniProfile& ini;
  platform::CommandLineSplitter& commandLine;
  platform::Resources& resources;
  platform::Decompressor& decompressor;
  platform::UserInterface& ui;
};

class CRomwrightRun {
 public:
  explicit CRomwrightRun(const RomwrightPorts& ports, CLog::SleepFunction sleep = {});

  // Runs the sequence and returns the process exit code.
  uint32_t Run();

  // Where the settings file went (empty before it was placed).
  const std::u16string& settingsPath() const { return settingsPath_; }
  const std::u16string& romFile() const { return romFile_; }

 private:
  // Writes the built-in settings into the temporary folder, or else under common application
  // data (or, without that, into the current folder, named by its full path). False when neither
  // write worked.
  bool PlaceSettingsFile();
  bool WriteSettingsTo(const std::u16string& path);
  std::u16string FallbackSettingsPath();
  std::u16string CurrentFolderSettingsPath();
  void OpenLog();
  uint32_t ExitSteps();

  RomwrightPorts ports_;
  CLog log_;
  CPolicySettings settings_;
  CMessageBox messageBox_;
  CErrorReporter errors_;
  CPayloads payloads_;
  std::u16string settingsPath_;
  std::u16string romFile_;
};

}  // namespace romwright
