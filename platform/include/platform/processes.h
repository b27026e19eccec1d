// Child processes and the shell, shaped like CreateProcessW, WaitForSingleObject,
// GetExitCodeProcess, SetCurrentDirectoryW and ShellExecuteW, as the programs start their tools
// (extrac32, the package's batch file, wpeutil) and open folder windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mutexes.h"
#include "platform/win32_codes.h"

namespace platform {

// CreateProcessW's parameters that the programs set; there is never a separate program name, so
// the program is the first token of the command line, found as Windows finds it (the current
// folder, then the search path; ".exe" is added to a name without an extension; a ".bat" or
// ".cmd" file runs through the command interpreter).
struct ProcessStart {
  std::u16string commandLine;
  std::u16string currentFolder;  // lpCurrentDirectory; empty: the caller's current folder
  bool inheritHandles = false;
  bool hidden = false;  // STARTF_USESHOWWINDOW with SW_HIDE
};

// GetExitCodeProcess's value while the process runs.
inline constexpr uint32_t kStillActive = 259;

// A started process (its process and thread handles, closed with the object).
class Process {
 public:
  virtual ~Process() = default;
  // WaitForSingleObject on the process handle; kWaitInfinite waits without a limit.
  virtual WaitResult Wait(uint32_t milliseconds) = 0;
  // GetExitCodeProcess: kStillActive while it runs.
  virtual Win32Error ExitCode(uint32_t& code) = 0;
};

// ShellExecuteW's show commands that the programs use.
enum class ShowCommand : int32_t { Hide = 0, ShowNormal = 1 };

struct ShellRequest {
  std::u16string verb;  // "open"
  std::u16string file;  // a folder opens a folder window; a program starts
  std::u16string parameters;
  std::u16string workingFolder;  // empty: none
  ShowCommand show = ShowCommand::ShowNormal;
};

// ShellExecuteW's value: above 32 means success, else SE_ERR_* / ERROR_* codes.
inline constexpr uint32_t kShellSuccessAbove = 32;

class Processes {
 public:
  virtual ~Processes() = default;
  // CreateProcessW; ERROR_FILE_NOT_FOUND when the program is not there.
  virtual Win32Error Start(const ProcessStart& start, std::unique_ptr<Process>& process) = 0;
  // SetCurrentDirectoryW: the folder later starts run in when they name none.
  virtual Win32Error SetCurrentFolder(const std::u16string& folder) = 0;
  // ShellExecuteW with no owner window; returns its value (see kShellSuccessAbove).
  virtual uint32_t ShellExecute(const ShellRequest& request) = 0;
};

}  // namespace platform
