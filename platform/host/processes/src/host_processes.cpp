#include "platform/host/host_processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "host_process.h"
#include "platform/common/command_line_rules.h"
#include "platform/host/win32_error_from_errno.h"

extern char** environ;

namespace platform::host {
namespace {

namespace fs = std::filesystem;
using simulator::machine::SandboxEntry;

std::u16string_view LeafName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool IsBatchFile(std::u16string_view program) {
  const std::u16string_view leaf = LeafName(program);
  if (leaf.size() < 4) return false;
  const std::u16string_view extension = leaf.substr(leaf.size() - 4);
  return base::EqualsIgnoreCase(extension, u".bat") || base::EqualsIgnoreCase(extension, u".cmd");
}

// The child's environment: ours, with the machine's variables set for it.
std::vector<std::string> ChildEnvironment(const fs::path& sandbox, const std::u16string& currentFolder, bool hidden) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("ROMWRIGHT_SANDBOX=") || text.starts_with("ROMWRIGHT_CURRENT_FOLDER=") ||
        text.starts_with("ROMWRIGHT_SHOW_WINDOW=")) {
      continue;
    }
    variables.emplace_back(text);
  }
  variables.push_back("ROMWRIGHT_SANDBOX=" + sandbox.string());
  variables.push_back("ROMWRIGHT_CURRENT_FOLDER=" + base::ToUtf8(currentFolder));
  variables.push_back(std::string("ROMWRIGHT_SHOW_WINDOW=") + (hidden ? "hide" : "normal"));
  return variables;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// fork and exec; an exec failure comes back through a close-on-exec pipe as its errno.
Win32Error ForkExec(const fs::path& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                    const fs::path& folder, pid_t& pid) {
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<char*> envp = PointersTo(environment);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Win32ErrorFromErrno(errno);
  pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return Win32ErrorFromErrno(error);
  }
  if (pid == 0) {
    int error = 0;
    if (::chdir(folder.c_str()) != 0 || (::execve(program.c_str(), argv.data(), envp.data()), true)) error = errno;
    [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &error, sizeof(error));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(pipeFds[0], &childError, sizeof(childError));
  } while (got < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  if (got == static_cast<ssize_t>(sizeof(childError))) {
    HostProcess reaped(pid);
    reaped.Wait(kWaitInfinite);
    return Win32ErrorFromErrno(childError);
  }
  return kErrorSuccess;
}

}  // namespace

HostProcesses::HostProcesses(simulator::machine::Sandbox sandbox, simulator::standins::ProgramTable programs)
    : sandbox_(std::move(sandbox)), programs_(std::move(programs)) {}

Win32Error HostProcesses::LocateFolder(const std::u16string& folder, SandboxEntry& entry) const {
  if (Win32Error error = sandbox_.Locate(folder, entry); error != kErrorSuccess) return error;
  if (!entry.exists) return entry.parentIsFolder ? kErrorFileNotFound : kErrorPathNotFound;
  return entry.isFolder ? kErrorSuccess : kErrorDirectory;
}

Win32Error HostProcesses::Launch(const fs::path& program, const std::vector<std::u16string>& arguments,
                                 const SandboxEntry& folder, bool hidden, std::unique_ptr<Process>& process) {
  std::vector<std::string> argv{program.string()};
  for (const std::u16string& argument : arguments) argv.push_back(base::ToUtf8(argument));
  pid_t pid = 0;
  const Win32Error error = ForkExec(program, std::move(argv),
                                    ChildEnvironment(sandbox_.root(), folder.windowsPath.Text(), hidden),
                                    folder.hostPath, pid);
  if (error != kErrorSuccess) return error;
  process = std::make_unique<HostProcess>(pid);
  return kErrorSuccess;
}

Win32Error HostProcesses::Start(const ProcessStart& start, std::unique_ptr<Process>& process) {
  process.reset();
  std::vector<std::u16string> tokens = common::SplitCommandLineLikeWindows(start.commandLine);
  if (start.commandLine.empty() || tokens.empty() || tokens[0].empty()) return kErrorFileNotFound;
  SandboxEntry folder;
  const std::u16string folderName =
      start.currentFolder.empty() ? sandbox_.currentFolder().Text() : start.currentFolder;
  if (Win32Error error = LocateFolder(folderName, folder); error != kErrorSuccess) {
    return error == kErrorFileNotFound ? kErrorDirectory : error;
  }

  std::u16string program = tokens[0];
  std::vector<std::u16string> arguments(tokens.begin() + 1, tokens.end());
  if (IsBatchFile(program)) {
    // The batch file is found from the caller's current folder, as CreateProcessW finds it.
    SandboxEntry batch;
    if (Win32Error error = sandbox_.Locate(program, batch); error != kErrorSuccess) return error;
    if (!batch.exists || batch.isFolder) return kErrorFileNotFound;
    arguments.insert(arguments.begin(), {u"/c", batch.windowsPath.Text()});
    program = u"cmd";
  }
  const fs::path host = programs_.Find(LeafName(program));
  if (host.empty()) return kErrorFileNotFound;
  return Launch(host, arguments, folder, start.hidden, process);
}

Win32Error HostProcesses::SetCurrentFolder(const std::u16string& folder) {
  SandboxEntry entry;
  if (Win32Error error = LocateFolder(folder, entry); error != kErrorSuccess) return error;
  sandbox_ = simulator::machine::Sandbox(sandbox_.root(), entry.windowsPath);
  return kErrorSuccess;
}

uint32_t HostProcesses::ShellExecute(const ShellRequest& request) {
  if (!request.verb.empty() && !base::EqualsIgnoreCase(request.verb, u"open")) return kShellErrorNoAssociation;
  SandboxEntry target;
  if (sandbox_.Locate(request.file, target) != kErrorSuccess || !target.exists) return kErrorFileNotFound;
  if (target.isFolder) {
    std::ofstream journal(sandbox_.root() / kShellJournalName, std::ios::app | std::ios::binary);
    journal << "open\t" << base::ToUtf8(target.windowsPath.Text()) << '\n';
    return journal ? kShellOpened : kErrorAccessDenied;
  }
  const fs::path host = programs_.Find(LeafName(request.file));
  if (host.empty()) return kShellErrorNoAssociation;
  SandboxEntry folder;
  const std::u16string folderName =
      request.workingFolder.empty() ? sandbox_.currentFolder().Text() : request.workingFolder;
  if (LocateFolder(folderName, folder) != kErrorSuccess) return kErrorPathNotFound;
  std::vector<std::u16string> arguments = common::SplitCommandLineLikeWindows(u"x " + request.parameters);
  arguments.erase(arguments.begin());
  std::unique_ptr<Process> started;
  if (Launch(host, arguments, folder, request.show == ShowCommand::Hide, started) != kErrorSuccess) {
    return kErrorFileNotFound;
  }
  return kShellOpened;
}

}  // namespace platform::host
