// The unpacker from start to exit: single-instance guard, options, the package in its own file,
// machine check, license and destination dialogs, the volumes into the temporary folder,
// extrac32 into the destination, the optional "pinstall.bat", the folder window, clean-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/mutexes.h"
#include "platform/present_devices.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/user_interface.h"
#include "unpacker/app/unpacker_state.h"
#include "unpacker/machine_check/model_check.h"

namespace unpacker {

inline constexpr char16_t kUnpackerMutexName[] = u"Korvelant UnPacker Exclusive Mutex";
inline constexpr uint32_t kInstanceWaitMilliseconds = 1000;

// Exit codes: the run reached its end (extrac32 started and finished), or anything else.
inline constexpr uint32_t kExitCompleted = 1;
inline constexpr uint32_t kExitStopped = 0;

// The ports the unpacker uses. Without `dialogs` a run that is not silent stops as if the
// license were declined.
struct UnpackerPorts {
  platform::FileSystem& files;
  platform::System& system;
  platform::Resources& resources;
  platform::UserInterface& ui;
  platform::Mutexes& mutexes;
  platform::Processes& processes;
  platform::PresentDevices& presentDevices;
  platform::Dialogs* dialogs = nullptr;
};

class CUnpackerRun {
 public:
  CUnpackerRun(const UnpackerPorts& ports, CModelCheck& modelCheck);

  // `argumentText` is the narrow text after the program name (see NarrowArgumentText).
  uint32_t Run(std::string_view argumentText);

  const UnpackerState& state() const { return state_; }

 private:
  bool OwnInstanceMutex();
  bool OpenPackage();
  bool ReadTextArea();
  bool ChooseDestination();
  bool CopyVolumes();
  bool CopyVolume(uint32_t number, const std::u16string& stem);
  uint32_t Extract();
  void RunInstallBatch();
  void DeleteVolumes();

  void ShowPackageError(uint32_t messageId);
  void ShowMessage(const std::u16string& text, const std::u16string& caption, uint32_t type);
  std::u16string LoadText(uint32_t id, size_t bufferUnits);
  uint32_t Stop();
  void ReleaseMutex();

  UnpackerPorts ports_;
  CModelCheck& modelCheck_;
  UnpackerState state_;

  std::unique_ptr<platform::NamedMutex> mutex_;
  std::unique_ptr<platform::File> programFile_;
  uint64_t packageOffset_ = 0;
  int32_t volumeCount_ = 0;
  std::u16string tempFolder_;
  std::u16string volume1Name_;
  std::u16string destination_;
  std::u16string volume1Path_;
  std::vector<std::u16string> volumeFiles_;
};

}  // namespace unpacker
