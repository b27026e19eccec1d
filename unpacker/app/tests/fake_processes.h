// Child processes and the shell, recorded instead of run: each start can be refused, and a hook
// sees the machine as it is at the moment of the start (which files extrac32 would find).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace unpacker::testing {

class FakeProcesses : public platform::Processes {
 public:
  platform::Win32Error startError = platform::kErrorSuccess;  // what every Start fails with
  std::function<void(const platform::ProcessStart&)> onStart;   // called for every start that succeeds

  std::vector<platform::ProcessStart> started;
  std::vector<std::u16string> currentFolders;  // every SetCurrentFolder, in order
  std::vector<platform::ShellRequest> shellRequests;

  platform::Win32Error Start(const platform::ProcessStart& start, std::unique_ptr<platform::Process>& process) override {
    if (startError != platform::kErrorSuccess) return startError;
    started.push_back(start);
    if (onStart) onStart(start);
    process = std::make_unique<EndedProcess>();
    return platform::kErrorSuccess;
  }
  platform::Win32Error SetCurrentFolder(const std::u16string& folder) override {
    currentFolders.push_back(folder);
    return platform::kErrorSuccess;
  }
  uint32_t ShellExecute(const platform::ShellRequest& request) override {
    shellRequests.push_back(request);
    return platform::kShellSuccessAbove + 1;
  }

 private:
  // A process that has already ended with exit code 1, as extrac32 does on a damaged cabinet.
  class EndedProcess : public platform::Process {
   public:
    platform::WaitResult Wait(uint32_t) override { return platform::WaitResult::Signaled; }
    platform::Win32Error ExitCode(uint32_t& code) override {
      code = 1;
      return platform::kErrorSuccess;
    }
  };
};

}  // namespace unpacker::testing
