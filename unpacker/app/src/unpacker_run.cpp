#include "unpacker/app/unpacker_run.h"

#include <algorithm>

#include "base/format.h"
#include "unpacker/app/dialog_step.h"
#include "unpacker/app/options.h"
#include "unpacker/app/volume_copy.h"
#include "unpacker/machine_check/machine_check.h"
#include "unpacker/package/package_reader.h"
#include "unpacker/package/volume_name.h"

namespace unpacker {
namespace {

using platform::kMbIconInformation;
using platform::kMbIconWarning;
using platform::kMbOk;

// Message ids of the program's string table.
enum MessageId : uint32_t {
  kCaptionUnpacking = 1,
  kCannotOpenFile = 2,
  kMachineNotSupported = 3,
  kPackageDamaged = 4,
  kVolumeFileExists = 5,
  kCannotWriteFile = 6,
  kCannotExecute = 7,
  kNoTempFolder = 8,
  kUnpackingWillClose = 16,
};

// Buffer sizes, in code units with the terminating zero, that the texts are loaded into.
constexpr size_t kMessageUnits = 200;
constexpr size_t kCaptionUnits = 100;
constexpr size_t kFormattedMessageUnits = 260;
constexpr size_t kCommandLineUnits = 780;

constexpr uint32_t kChunkBytes = 1000;

// The destination stands in double quotes on extrac32's command line; one inside would split it.
bool HoldsNoQuote(std::u16string_view folder) { return folder.find(u'"') == std::u16string_view::npos; }

std::u16string CutTo(std::u16string text, size_t bufferUnits) {
  if (text.size() >= bufferUnits) text.resize(bufferUnits - 1);
  return text;
}

}  // namespace

CUnpackerRun::CUnpackerRun(const UnpackerPorts& ports, CModelCheck& modelCheck)
    : ports_(ports), modelCheck_(modelCheck) {}

uint32_t CUnpackerRun::Run(std::string_view argumentText) {
  ports_.ui.InitializeCommonControls();
  if (!OwnInstanceMutex()) return kExitStopped;
  if (ports_.dialogs != nullptr) ports_.dialogs->RegisterBrowserHost();
  state_ = UnpackerState{};
  if (!argumentText.empty()) ApplyOptions(argumentText, state_);

  if (!OpenPackage() || !ReadTextArea()) return Stop();
  if (state_.machineCheckEnabled &&
      !CheckMachine(modelCheck_, ports_.presentDevices, state_.modelPatterns, state_.devicePatterns)) {
    ShowMessage(LoadText(kMachineNotSupported, kMessageUnits), state_.title, kMbOk | kMbIconWarning);
    return Stop();
  }
  destination_ = DestinationWithOverride(state_.folderOverride, destination_);
  if (!state_.silent && !ChooseDestination()) {
    ShowMessage(LoadText(kUnpackingWillClose, kMessageUnits), state_.title, kMbOk | kMbIconInformation);
    return Stop();
  }
  if (!CopyVolumes()) return Stop();
  programFile_.reset();
  return Extract();
}

bool CUnpackerRun::OwnInstanceMutex() {
  bool alreadyExisted = false;
  ports_.mutexes.Create(kUnpackerMutexName, false, mutex_, alreadyExisted);
  // Only a timeout gives up: a mutex that could not be made does not keep the run from going on.
  if (mutex_ == nullptr || mutex_->Wait(kInstanceWaitMilliseconds) != platform::WaitResult::Timeout) return true;
  mutex_.reset();
  return false;
}

bool CUnpackerRun::OpenPackage() {
  if (OpenProgramFile(ports_.files, ports_.system, programFile_) != platform::kErrorSuccess) {
    ShowMessage(LoadText(kCannotOpenFile, kMessageUnits), LoadText(kCaptionUnpacking, kCaptionUnits),
                kMbOk | kMbIconInformation);
    return false;
  }
  PackageHeader header;
  if (!FindPackage(*programFile_, header, packageOffset_)) {
    ShowPackageError(kCannotOpenFile);
    return false;
  }
  volumeCount_ = header.volumeCount;
  if (ports_.system.TempFolder(tempFolder_) != platform::kErrorSuccess) {
    ShowPackageError(kNoTempFolder);
    return false;
  }
  return true;
}

bool CUnpackerRun::ReadTextArea() {
  platform::File& file = *programFile_;
  LineBuffer volume1Name{}, destination{}, title{};
  if (file.SeekTo(packageOffset_ + kPackageHeaderSize) != platform::kErrorSuccess || !ReadLine(file, volume1Name) ||
      !ReadLine(file, destination) || !ReadLine(file, title) ||
      !IsVolume1Name(LineText(volume1Name)) || !HoldsNoQuote(LineText(destination)) ||
      !ReadPatternList(file, PatternList::kModel, state_.modelPatterns)) {
    ShowPackageError(kPackageDamaged);
    return false;
  }
  volume1Name_ = LineText(volume1Name);
  destination_ = LineText(destination);
  state_.title = LineText(title);
  if (!ReadPatternList(file, PatternList::kDevice, state_.devicePatterns)) {
    ShowPackageError(kMachineNotSupported);
    return false;
  }
  for (std::u16string& text : state_.licenseTexts) {
    if (!ReadBlock(file, text)) {
      ShowPackageError(kPackageDamaged);
      return false;
    }
  }
  return true;
}

bool CUnpackerRun::ChooseDestination() {
  if (ports_.dialogs == nullptr) return false;
  return RunDialogs(*ports_.dialogs, ports_.files, ports_.resources, ports_.ui, state_, destination_) ==
         DialogOutcome::Accepted;
}

bool CUnpackerRun::CopyVolumes() {
  volume1Path_ = tempFolder_ + volume1Name_;
  const std::u16string stem = volume1Path_.substr(0, volume1Path_.size() - std::min<size_t>(5, volume1Path_.size()));
  for (int32_t number = 1; number <= volumeCount_; ++number) {
    if (!CopyVolume(static_cast<uint32_t>(number), stem)) return false;
  }
  return true;
}

bool CUnpackerRun::CopyVolume(uint32_t number, const std::u16string& stem) {
  const std::u16string path = base::Format(u"%s%u.cab", stem, number);
  volumeFiles_.push_back(path);
  LineBuffer sizeLine{};
  if (!ReadLine(*programFile_, sizeLine)) {
    ShowPackageError(kPackageDamaged);
    return false;
  }
  if (ports_.files.Exists(path)) {
    // A path long enough to overflow the message's buffer cuts the message, as the buffer would.
    const base::FormatArg arguments[] = {path};
    const std::u16string text =
        base::FormatV(LoadText(kVolumeFileExists, kMessageUnits), arguments, kFormattedMessageUnits - 1);
    ShowMessage(text, LoadText(kCaptionUnpacking, kCaptionUnits),
                kMbOk | kMbIconWarning);
    return false;
  }
  switch (CopyVolumeFile(ports_.files, *programFile_, LineText(sizeLine), path, kChunkBytes)) {
    case VolumeCopyResult::Copied: return true;
    case VolumeCopyResult::CannotCreate: ShowPackageError(kCannotWriteFile); return false;
    case VolumeCopyResult::Damaged: ShowPackageError(kPackageDamaged); return false;
  }
  return false;
}

uint32_t CUnpackerRun::Extract() {
  const std::u16string commandLine =
      CutTo(base::Format(u"extrac32 /y /a /e \"%s\" /l \"%s\"", volume1Path_, destination_), kCommandLineUnits);
  CreateFolderChain(ports_.files, destination_);
  platform::ProcessStart start;
  start.commandLine = commandLine;
  start.hidden = true;
  std::unique_ptr<platform::Process> extraction;
  if (ports_.processes.Start(start, extraction) != platform::kErrorSuccess || extraction == nullptr) {
    ShowPackageError(kCannotExecute);
    DeleteVolumes();
    ReleaseMutex();
    return kExitStopped;
  }
  extraction->Wait(platform::kWaitInfinite);
  ports_.system.Sleep(0);
  DeleteVolumes();
  if (state_.batch) RunInstallBatch();
  if (!state_.silent) {
    ports_.processes.ShellExecute(platform::ShellRequest{u"open", destination_, u"", destination_,
                                                         platform::ShowCommand::ShowNormal});
  }
  ReleaseMutex();
  return kExitCompleted;
}

void CUnpackerRun::RunInstallBatch() {
  std::u16string remembered;
  ports_.system.CurrentFolder(remembered);
  ports_.processes.SetCurrentFolder(destination_);
  platform::ProcessStart start;
  start.commandLine = u"pinstall.bat";
  start.inheritHandles = true;
  start.hidden = true;
  std::unique_ptr<platform::Process> batch;
  if (ports_.processes.Start(start, batch) == platform::kErrorSuccess && batch != nullptr) {
    batch->Wait(platform::kWaitInfinite);
  }
  batch.reset();
  ports_.processes.SetCurrentFolder(remembered);
}

void CUnpackerRun::DeleteVolumes() {
  for (const std::u16string& path : volumeFiles_) ports_.files.Delete(path);
}

void CUnpackerRun::ShowPackageError(uint32_t messageId) {
  ShowMessage(LoadText(messageId, kMessageUnits), LoadText(kCaptionUnpacking, kCaptionUnits), kMbOk | kMbIconWarning);
}

void CUnpackerRun::ShowMessage(const std::u16string& text, const std::u16string& caption, uint32_t type) {
  ports_.ui.MessageBox(0, text, caption, type);
}

std::u16string CUnpackerRun::LoadText(uint32_t id, size_t bufferUnits) {
  return CutTo(ports_.resources.LoadString(id), bufferUnits);
}

uint32_t CUnpackerRun::Stop() {
  programFile_.reset();
  ReleaseMutex();
  return kExitStopped;
}

void CUnpackerRun::ReleaseMutex() {
  if (mutex_ == nullptr) return;
  mutex_->Release();
  mutex_.reset();
}

}  // namespace unpacker
