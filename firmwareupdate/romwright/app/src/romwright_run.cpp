#include "romwright/app/romwright_run.h"

#include "romwright/core/error_codes.h"
#include "romwright/core/folders.h"

namespace romwright {

CRomwrightRun::CRomwrightRun(const RomwrightPorts& ports, CLog::SleepFunction sleep)
    : ports_(ports),
      log_(ports.files, ports.system, std::move(sleep)),
      settings_({ports.ini, ports.files, ports.system, ports.commandLine, log_}, false, false),
      messageBox_(ports.ui),
      errors_(log_, settings_, ports.resources, messageBox_),
      payloads_({ports.resources, ports.decompressor, ports.files, ports.system, log_}) {}

uint32_t CRomwrightRun::Run() {
  messageBox_.SetTitle(ports_.resources.LoadString(kStringProgramTitle));
  // The log is not open yet: these lines wait in its queue.
  log_.LogInfo(u"Romwright started");
  log_.LogInfo(u"  Program Version: %s (%s)", kProgramVersion, kProgramBitness);

  if (!PlaceSettingsFile()) {
    errors_.ReportError(kErrorSettingsFile);
    return ExitSteps();
  }
  settings_.Load(settingsPath_);
  settings_.ParseCommandLine(romFile_, false);
  OpenLog();

  // The driver channel, the firmware identity and the update flow follow here.
  return ExitSteps();
}

bool CRomwrightRun::WriteSettingsTo(const std::u16string& path) {
  settingsPath_ = path;
  return payloads_.ExtractPayloadToFile(u"", path, kPayloadSettingsFile, true) == platform::kErrorSuccess;
}

std::u16string CRomwrightRun::FallbackSettingsPath() {
  std::u16string path;
  if (ports_.system.CommonAppDataFolder(path) != platform::kErrorSuccess) return CurrentFolderSettingsPath();
  if (!AppendSharedFolder(ports_.files, path, kCompanyFolder) ||
      !AppendSharedFolder(ports_.files, path, kProductFolder) ||
      !AppendPathComponent(path, kSettingsFileName)) {
    return CurrentFolderSettingsPath();
  }
  return path;
}

// The INI calls take a bare file name as one in the Windows folder, while the file calls take it
// in the current folder: only a full path makes both use the file that was written.
std::u16string CRomwrightRun::CurrentFolderSettingsPath() {
  std::u16string path;
  if (ports_.system.CurrentFolder(path) != platform::kErrorSuccess || !AppendPathComponent(path, kSettingsFileName)) {
    return kSettingsFileName;
  }
  return path;
}

bool CRomwrightRun::PlaceSettingsFile() {
  std::u16string path;
  if (ports_.system.TempFolder(path) == platform::kErrorSuccess && AppendPathComponent(path, kSettingsFileName) &&
      WriteSettingsTo(path)) {
    return true;
  }
  return WriteSettingsTo(FallbackSettingsPath());
}

void CRomwrightRun::OpenLog() {
  const uint32_t level = settings_.GetInt(PolicyKey::LogLevel);
  const std::u16string logFile = settings_.GetString(PolicyKey::LogFile);
  if (!logFile.empty()) {
    const std::u16string path = ResolveProgramRelativePath(ports_.system, logFile);
    if (!log_.OpenAt(level, path)) log_.LogAt(CLog::kDetailLevel, u"Failed to initialize Logging: %s", path);
    return;
  }
  if (!log_.OpenDefault(level, kCompanyFolder, kProductFolder, kLogFileName)) {
    log_.LogAt(CLog::kDetailLevel, u"Failed to initialize Logging");
  }
}

uint32_t CRomwrightRun::ExitSteps() { return errors_.ExitCode(); }

}  // namespace romwright
