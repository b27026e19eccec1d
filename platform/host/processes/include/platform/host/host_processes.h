// Child processes of the simulated machine. A Windows command line is split as CreateProcessW's
// callee would split it; its program is mapped to a host program through the ProgramTable; a
// ".bat" or ".cmd" file (found from the current folder) runs through the "cmd" stand-in as
// "cmd /c <full path> <arguments>". The child runs in the host folder of its Windows current
// folder and learns the machine from its environment:
//   ROMWRIGHT_SANDBOX         the sandbox folder
//   ROMWRIGHT_CURRENT_FOLDER  its Windows current folder ("C:\...")
//   ROMWRIGHT_SHOW_WINDOW     "hide" or "normal": what STARTUPINFO asked for
// Handle inheritance has no meaning for host children and is ignored.
//
// ShellExecute "open" of a folder opens no window: it appends a line "open<TAB><folder>" to
// "shell-open.log" in the sandbox folder, which tests and package authors can read. "open" of a
// program in the table starts it without waiting; other files give SE_ERR_NOASSOC.
#pragma once

#include <filesystem>

#include "simulator/standins/program_table.h"
#include "platform/processes.h"
#include "simulator/machine/machine_profile.h"
#include "simulator/machine/sandbox.h"

namespace platform::host {

// ERROR_DIRECTORY, SE_ERR_NOASSOC, and the value ShellExecuteW returns on success here.
inline constexpr Win32Error kErrorDirectory = 267;
inline constexpr uint32_t kShellErrorNoAssociation = 31;
inline constexpr uint32_t kShellOpened = 42;

// The journal file of ShellExecute, in the sandbox folder.
inline constexpr char kShellJournalName[] = "shell-open.log";

class HostProcesses final : public Processes {
 public:
  HostProcesses(simulator::machine::Sandbox sandbox, simulator::standins::ProgramTable programs);

  Win32Error Start(const ProcessStart& start, std::unique_ptr<Process>& process) override;
  Win32Error SetCurrentFolder(const std::u16string& folder) override;
  uint32_t ShellExecute(const ShellRequest& request) override;

 private:
  Win32Error LocateFolder(const std::u16string& folder, simulator::machine::SandboxEntry& entry) const;
  Win32Error Launch(const std::filesystem::path& program, const std::vector<std::u16string>& arguments,
                    const simulator::machine::SandboxEntry& folder, bool hidden, std::unique_ptr<Process>& process);

  simulator::machine::Sandbox sandbox_;
  simulator::standins::ProgramTable programs_;
};

}  // namespace platform::host
