#include "romwright/app/romwright_run.h"

#include <new>

#include "romwright/app/error_from_status.h"
#include "romwright/core/authority.h"
#include "romwright/core/boot_mode.h"
#include "romwright/core/error_codes.h"
#include "romwright/core/folders.h"
#include "romwright/core/shutdown_windows.h"
#include "romwright/identity/read_firmware_identity.h"

namespace romwright {
namespace {

// The update option that, at 1, has the BIOS update on a restart rather than on a shutdown with
// automatic wake-up (the negation of UseShutdownApi).
constexpr uint32_t kOptionRebootToUpdate = 8;

}  // namespace

RomwrightPorts RomwrightPortsOf(platform::Platform& p) {
  return {*p.files,   *p.system,  *p.ini,       *p.commandLine, *p.resources, *p.decompressor,
          *p.ui,      *p.devices, *p.cng,       *p.mutexes,     *p.osVersion, *p.com,
          *p.windowing, *p.security, *p.firmwareEnvironment, *p.shutdown, *p.updateDialogs};
}

CRomwrightRun::CRomwrightRun(const RomwrightPorts& ports, RunOptions options)
    : ports_(ports),
      companions_(options.companions != nullptr ? *options.companions : passThrough_),
      updater_(channel_, log_),
      settings_({ports.ini, ports.files, ports.system, ports.commandLine, log_}, false, false),
      localGuard_(ports.mutexes, kLocalMutexName),
      globalGuard_(ports.mutexes, kGlobalMutexName),
      secondaryChannel_(std::make_unique<MiscCommon::CMiscCommon>(ports.devices, ports.cng, ports.system, random_)),
      channel_(ports.devices, ports.cng, ports.system, random_),
      winVersion_(ports.osVersion),
      log_(ports.files, ports.system, std::move(options.sleep)),
      messageBox_(ports.ui),
      errors_(log_, settings_, ports.resources, messageBox_),
      payloads_({ports.resources, ports.decompressor, ports.files, ports.system, log_}) {}

CRomwrightRun::~CRomwrightRun() = default;

uint32_t CRomwrightRun::Run() {
  ports_.ui.InitializeCommonControls();
  title_ = ports_.resources.LoadString(kStringProgramTitle);
  messageBox_.SetTitle(title_);
  // The log is not open yet: these lines wait in its queue.
  log_.LogInfo(u"Romwright started");
  log_.LogInfo(u"  Program Version: %s (%s)", kProgramVersion, kProgramBitness);

  if (!localGuard_.Acquire() || !globalGuard_.Acquire()) {
    errors_.ReportError(kErrorAlreadyRunning);
    return ExitSteps();
  }
  windows8OrLater_ = IsWindows8OrLater(winVersion_);
  windowsPE_ = IsWindowsPE(ports_.osVersion, ports_.files);
  LogWindowsFacts();

  if (!PlaceSettingsFile()) {
    errors_.ReportError(kErrorSettingsFile);
    return ExitSteps();
  }
  settings_.Load(settingsPath_);
  settings_.ParseCommandLine(romFile_, false);
  OpenLog();

  if (!InitializeCom()) return ExitSteps();
  if (!CreateOwnerWindow()) {
    errors_.ReportError(kErrorOwnerWindow);
    return ExitSteps();
  }
  if (settings_.GetInt(PolicyKey::AdminRequired) != 0 && !CAuthority(ports_.security).IsAdministrator()) {
    errors_.ReportError(kErrorNotAdministrator);
    return ExitSteps();
  }
  if (settings_.GetInt(PolicyKey::RequireWinPE) != 0 && !windowsPE_) {
    errors_.ReportError(kErrorWindowsPeRequired);
    return ExitSteps();
  }
  if (const uint32_t code = OpenDriverChannels()) {
    errors_.ReportError(code);
    return ExitSteps();
  }
  ReadFirmwareIdentity(channel_, log_, updater_.identity());
  QueryInterfaceForLog();
  if (const uint32_t code = LoadImage()) {
    errors_.ReportError(code);
    return ExitSteps();
  }

  bool rebootRequest = false;
  if (!RunUpdateFlow({image_.get(), imageLength_}, rebootRequest)) return ExitSteps();

  log_.LogInfo(u"ROM image verified.");
  if (peakShiftDisabled_) {
    companions_.EnablePeakShiftAtNextBoot();
    peakShiftDisabled_ = false;
    log_.LogDetail(u"PeakShift will be enabled again on next boot.");
  }
  if (settings_.GetInt(PolicyKey::CheckOnly) == 0) {
    uint32_t code = companions_.CopyVariables();
    if (code == 0 && settings_.GetInt(PolicyKey::CheckOnly) == 0) code = companions_.DeleteVariables();
    if (code != 0) {
      errors_.ReportError(code);
      return ExitSteps();
    }
  }
  EndWindowsSession(rebootRequest);
  return ExitSteps();
}

void CRomwrightRun::LogWindowsFacts() {
  log_.LogInfo(u"  Windows Version: %u.%u Build %u (%s)%s", winVersion_.major(), winVersion_.minor(),
               winVersion_.build(), winVersion_.processorClass() == 1 ? u"x86" : u"x64",
               windowsPE_ ? u" [PE]" : u"");
  log_.LogInfo(u"  BIOS boot mode: %s", ProbeBootMode(ports_.firmwareEnvironment, ports_.security));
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

bool CRomwrightRun::InitializeCom() {
  const platform::HResult apartment = ports_.com.InitializeMultithreaded();
  if (apartment < 0) {
    log_.LogInfo(u"Failed to initialize COM library");
    errors_.ReportError(kErrorUnexpected);
    return false;
  }
  comInitialized_ = true;
  const platform::HResult security = ports_.com.InitializeSecurity();
  if (security < 0 && security != platform::kRpcETooLate) {
    log_.LogInfo(u"Failed to initialize security.");
    errors_.ReportError(kErrorUnexpected);
    return false;
  }
  return true;
}

bool CRomwrightRun::CreateOwnerWindow() {
  if (!ports_.windowing.RegisterOwnerWindowClass(kOwnerWindowClass)) return false;
  ownerWindow_ = ports_.windowing.CreateHiddenOwnerWindow(kOwnerWindowClass, title_);
  messageBox_.SetOwner(ownerWindow_);
  return ownerWindow_ != 0;
}

uint32_t CRomwrightRun::OpenDriverChannels() {
  if (channel_.Open() != MiscCommon::MISC_SUCCESS ||
      secondaryChannel_->Open() != MiscCommon::MISC_SUCCESS) {
    return kErrorDriverNotOpened;
  }
  return 0;
}

// The main flow asks again; a failure here only leaves the line out.
void CRomwrightRun::QueryInterfaceForLog() {
  if (updater_.QueryUpdateInterface() != UpdaterStatus::Done) return;
  log_.LogInfo(u"  BIOS I/F version: %u.%u", updater_.updateInterface().major, updater_.updateInterface().minor);
}

uint32_t CRomwrightRun::LoadImage() {
  if (settings_.GetInt(PolicyKey::UseExternalRom) != 0) return ReadRomFile();
  return LoadEmbeddedImage();
}

uint32_t CRomwrightRun::ReadRomFile() {
  if (romFile_.empty()) return kErrorRomFileNotGiven;
  const std::u16string path = ResolveProgramRelativePath(ports_.system, romFile_);
  log_.LogInfo(u"  ROM File = %s", path);
  std::unique_ptr<platform::File> file;
  if (ports_.files.Open(path, {}, file) != platform::kErrorSuccess) return kErrorRomFileUnreadable;
  uint64_t size = 0;
  if (file->Size(size) != platform::kErrorSuccess || size == 0 || size > kMaxRomFileSize) {
    return kErrorRomFileUnreadable;
  }
  image_.reset(new (std::nothrow) uint8_t[size]);
  if (!image_) return kErrorRomFileUnreadable;
  uint32_t done = 0;
  const std::span<uint8_t> buffer(image_.get(), size);
  if (file->Read(buffer, done) != platform::kErrorSuccess || done != size) return kErrorRomFileUnreadable;
  imageLength_ = static_cast<uint32_t>(size);
  return 0;
}

uint32_t CRomwrightRun::LoadEmbeddedImage() {
  uint32_t length = 0;
  if (payloads_.LoadPayload(u"", {}, length, kPayloadFirmwareImage, true) != platform::kErrorSuccess) {
    return kErrorImageSize;
  }
  image_.reset(new (std::nothrow) uint8_t[length]);
  if (!image_) return kErrorImageLoad;
  if (payloads_.LoadPayload(u"", {image_.get(), length}, length, kPayloadFirmwareImage, true) !=
      platform::kErrorSuccess) {
    return kErrorImageLoad;
  }
  imageLength_ = length;
  return 0;
}

// Windows goes down only after a full run; the update request stays with the BIOS either way.
void CRomwrightRun::EndWindowsSession(bool rebootRequest) {
  const bool checkOnly = settings_.GetInt(PolicyKey::CheckOnly) != 0;
  const bool option8Reboot = updater_.IsOptionAvailable(kOptionRebootToUpdate) &&
                             updater_.Option(kOptionRebootToUpdate) == 1;
  if (settings_.GetInt(PolicyKey::NoShutdownInTool) != 0 || checkOnly) {
    if (checkOnly) {
      updater_.QueryUpdateInterface();
      log_.LogInfo(u"Romwright terminates. Firmware update is canceled.");
    } else if (option8Reboot) {
      log_.LogInfo(u"Romwright terminates. Firmware update will continue after shutdown or reboot.");
    } else {
      log_.LogInfo(u"Romwright terminates. Firmware update will continue after shutdown.");
    }
    return;
  }
  const char16_t* message = u"System will going to shutdown once and wakes up automatically.";
  bool reboot = false;
  if (rebootWithoutUpdate_) {
    message = u"No need to update firmware, but reboot Windows.";
    reboot = true;
  } else {
    log_.LogInfo(u"Firmware update continues in BIOS.");
    if (rebootRequest || option8Reboot) {
      message = u"System will going to reboot.";
      reboot = true;
    }
  }
  log_.LogInfo(u"%s", message);
  ShutdownWindows({ports_.shutdown, ports_.security, ports_.osVersion, ports_.files}, log_, reboot);
}

uint32_t CRomwrightRun::ExitSteps() {
  if (peakShiftDisabled_) {
    peakShiftDisabled_ = false;
    companions_.EnablePeakShiftNow();
    log_.LogDetail(u"PeakShift is enabled again.");
  }
  image_.reset();
  imageLength_ = 0;
  if (comInitialized_) {
    ports_.com.Uninitialize();
    comInitialized_ = false;
  }
  return errors_.ExitCode();
}

}  // namespace romwright
