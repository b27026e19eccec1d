#include "win32_processes.h"

#include <vector>

#include "win32_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#undef ShellExecute

namespace platform::win32 {
namespace {

class Win32Process final : public Process {
 public:
  explicit Win32Process(const PROCESS_INFORMATION& info) : info_(info) {}
  ~Win32Process() override {
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Win32Process(const Win32Process&) = delete;
  Win32Process& operator=(const Win32Process&) = delete;

  WaitResult Wait(uint32_t milliseconds) override {
    switch (WaitForSingleObject(info_.hProcess, milliseconds)) {
      case WAIT_OBJECT_0: return WaitResult::Signaled;
      case WAIT_TIMEOUT: return WaitResult::Timeout;
      default: return WaitResult::Failed;
    }
  }

  Win32Error ExitCode(uint32_t& code) override {
    DWORD value = 0;
    if (!GetExitCodeProcess(info_.hProcess, &value)) return GetLastError();
    code = value;
    return kErrorSuccess;
  }

 private:
  PROCESS_INFORMATION info_;
};

const wchar_t* WideOrNull(const std::u16string& text) { return text.empty() ? nullptr : Wide(text); }

}  // namespace

Win32Error Win32Processes::Start(const ProcessStart& start, std::unique_ptr<Process>& process) {
  process.reset();
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::vector<wchar_t> commandLine(start.commandLine.begin(), start.commandLine.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (start.hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, start.inheritHandles ? TRUE : FALSE, 0, nullptr,
                      WideOrNull(start.currentFolder), &startup, &info)) {
    return GetLastError();
  }
  process = std::make_unique<Win32Process>(info);
  return kErrorSuccess;
}

Win32Error Win32Processes::SetCurrentFolder(const std::u16string& folder) {
  return SetCurrentDirectoryW(Wide(folder)) ? kErrorSuccess : GetLastError();
}

uint32_t Win32Processes::ShellExecute(const ShellRequest& request) {
  HINSTANCE result = ShellExecuteW(nullptr, WideOrNull(request.verb), Wide(request.file), Wide(request.parameters),
                                   WideOrNull(request.workingFolder), static_cast<int>(request.show));
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
}

}  // namespace platform::win32
