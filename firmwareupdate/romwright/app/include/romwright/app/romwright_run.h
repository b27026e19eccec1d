// The update program's run sequence over the ports it needs. Holds the process-wide objects of
// the program for the length of one run, constructed in the order the program depends on and
// destroyed in reverse: the updater, the settings (whose file goes with them), the two
// single-instance guards, the secondary and the primary driver channel, the Windows facts, the log.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "misccommon/crypto/hdrand.h"
#include "misccommon/misc_common.h"
#include "platform/cng.h"
#include "platform/com_runtime.h"
#include "platform/command_line.h"
#include "platform/decompressor.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/firmware_environment.h"
#include "platform/ini_profile.h"
#include "platform/mutexes.h"
#include "platform/os_version.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/shutdown.h"
#include "platform/system.h"
#include "platform/update_dialogs.h"
#include "platform/user_interface.h"
#include "platform/windowing.h"
#include "romwright/app/companion_checks.h"
#include "romwright/core/error_reporting.h"
#include "romwright/core/multiple_instance_preventer.h"
#include "romwright/core/log.h"
#include "romwright/core/message_box.h"
#include "romwright/core/payloads.h"
#include "romwright/core/policy_settings.h"
#include "romwright/core/win_version.h"
#include "romwright/update/secure_updater.h"

namespace romwright {

inline constexpr char16_t kProgramVersion[] = u"V2.12L10 M00";
inline constexpr char16_t kProgramBitness[] = u"64bit";
inline constexpr char16_t kCompanyFolder[] = u"Korvelant";
inline constexpr char16_t kProductFolder[] = u"Romwright";
inline constexpr char16_t kSettingsFileName[] = u"Romwright.ini";
inline constexpr char16_t kLogFileName[] = u"Romwright.log";
inline constexpr char16_t kLocalMutexName[] = u"Korvelant BIOS Update Mutex";
inline constexpr char16_t kGlobalMutexName[] = u"Global\\Korvelant BIOS Update Global Mutex";
inline constexpr char16_t kOwnerWindowClass[] = u"Korvelant BIOS Update Window Class";

// The largest ROM file the program takes (UseExternalRom).
inline constexpr uint64_t kMaxRomFileSize = 0x10001000;

// The ports the update program uses.
struct RomwrightPorts {
  platform::FileSystem& files;
  platform::System& system;
  platform::IniProfile& ini;
  platform::CommandLineSplitter& commandLine;
  platform::Resources& resources;
  platform::Decompressor& decompressor;
  platform::UserInterface& ui;
  platform::Devices& devices;
  platform::Cng& cng;
  platform::Mutexes& mutexes;
  platform::OsVersion& osVersion;
  platform::ComRuntime& com;
  platform::Windowing& windowing;
  platform::Security& security;
  platform::FirmwareEnvironment& firmwareEnvironment;
  platform::Shutdown& shutdown;
  platform::UpdateDialogs& dialogs;
};

// The ports of a backend's platform (every member must be set).
RomwrightPorts RomwrightPortsOf(platform::Platform& platform);

// What a caller may put in place of the program's own behaviour: the log's retry sleep (tests),
// and the checks behind their own interface (null: every one passes through).
struct RunOptions {
  CLog::SleepFunction sleep;
  CompanionChecks* companions = nullptr;
};

class CRomwrightRun {
 public:
  explicit CRomwrightRun(const RomwrightPorts& ports, RunOptions options = {});
  ~CRomwrightRun();

  // Runs the sequence and returns the process exit code.
  uint32_t Run();

 private:
  // Entry routine pieces, in the order they run.
  void LogWindowsFacts();
  bool PlaceSettingsFile();
  bool WriteSettingsTo(const std::u16string& path);
  std::u16string FallbackSettingsPath();
  std::u16string CurrentFolderSettingsPath();
  void OpenLog();
  bool InitializeCom();
  bool CreateOwnerWindow();
  uint32_t OpenDriverChannels();
  void QueryInterfaceForLog();
  uint32_t LoadImage();
  uint32_t ReadRomFile();
  uint32_t LoadEmbeddedImage();
  void EndWindowsSession(bool rebootRequest);
  uint32_t ExitSteps();

  // The main update flow (update_flow.cpp): true when the update is in place or the run ends
  // without error; false after an error was reported.
  bool RunUpdateFlow(std::span<const uint8_t> image, bool& rebootRequest);
  bool Report(uint32_t code);  // reports a nonzero code; true when there was none
  void LogIdentity();
  std::u16string UpdatedVersionText();
  uint32_t CheckIdentityAndVersionPolicy();
  uint32_t RequestUpdate(bool& rebootRequest);

  RomwrightPorts ports_;
  PassThroughCompanionChecks passThrough_;
  CompanionChecks& companions_;

  // The process-wide objects, in construction order.
  MiscCommon::HdrandState random_{};
  CSecureUpdater updater_;
  CPolicySettings settings_;
  CMultipleInstancePreventer localGuard_;
  CMultipleInstancePreventer globalGuard_;
  std::unique_ptr<MiscCommon::CMiscCommon> secondaryChannel_;
  MiscCommon::CMiscCommon channel_;
  CWinVersion winVersion_;
  CLog log_;

  CMessageBox messageBox_;
  CErrorReporter errors_;
  CPayloads payloads_;

  std::u16string title_;
  bool windows8OrLater_ = false;
  bool windowsPE_ = false;
  platform::WindowHandle ownerWindow_ = 0;
  bool comInitialized_ = false;
  bool rebootWithoutUpdate_ = false;
  bool peakShiftDisabled_ = false;
  bool suspendBitLocker_ = false;
  std::u16string settingsPath_;
  std::u16string romFile_;
  std::unique_ptr<uint8_t[]> image_;
  uint32_t imageLength_ = 0;
};

}  // namespace romwright
