// Host stand-in for the system's extrac32: the command line of extrac32_command.h with Windows
// paths of the simulated machine, carried out by cabextract on their sandbox paths. cabextract
// follows a cabinet set to its next volumes in the cabinet's own folder, as /A asks.
//
// Exit codes as extrac32 gives them: 0 when every file came out, 1 for a bad command line, a
// missing or damaged cabinet or a file that could not be written. Without /E and without file
// names there is nothing to extract, which extrac32 also treats as a usage error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "extrac32_command.h"
#include "simulator/machine/sandbox.h"
#include "simulator/machine/windows_path.h"

namespace {

using simulator::machine::Sandbox;
using simulator::machine::SandboxEntry;

constexpr int kFailure = 1;

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int RunCabextract(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return kFailure;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "extrac32 stand-in: cannot run cabextract\n");
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return kFailure;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  simulator::extrac32::Extrac32Command command;
  std::string error;
  if (!simulator::extrac32::ParseExtrac32Command(arguments, command, error) ||
      (!command.extractAll && !command.listOnly && command.fileNames.empty())) {
    std::fprintf(stderr, "extrac32 stand-in: %s\n", error.empty() ? "nothing to extract" : error.c_str());
    return kFailure;
  }
  simulator::machine::WindowsPath current;
  if (simulator::machine::ParseAbsoluteWindowsPath(base::FromUtf8(Variable("ROMWRIGHT_CURRENT_FOLDER")), current) !=
          platform::kErrorSuccess ||
      *Variable("ROMWRIGHT_SANDBOX") == '\0') {
    std::fprintf(stderr, "extrac32 stand-in: ROMWRIGHT_SANDBOX and ROMWRIGHT_CURRENT_FOLDER must be set\n");
    return kFailure;
  }
  const Sandbox sandbox(Variable("ROMWRIGHT_SANDBOX"), current);
  SandboxEntry cabinet;
  if (sandbox.Locate(base::FromUtf8(command.cabinet), cabinet) != platform::kErrorSuccess || !cabinet.exists) {
    std::fprintf(stderr, "extrac32 stand-in: cannot find the cabinet %s\n", command.cabinet.c_str());
    return kFailure;
  }
  SandboxEntry destination;
  const std::string destinationName = command.destination.empty() ? "." : command.destination;
  if (sandbox.Locate(base::FromUtf8(destinationName), destination) != platform::kErrorSuccess ||
      !destination.parentIsFolder) {
    std::fprintf(stderr, "extrac32 stand-in: cannot reach the folder %s\n", destinationName.c_str());
    return kFailure;
  }
  std::vector<std::string> cabextract{"cabextract", "-q"};
  if (command.listOnly) {
    cabextract.push_back("-l");
  } else {
    cabextract.insert(cabextract.end(), {"-d", destination.hostPath.string()});
  }
  for (const std::string& name : command.fileNames) cabextract.insert(cabextract.end(), {"-F", name});
  cabextract.push_back(cabinet.hostPath.string());
  return RunCabextract(std::move(cabextract));
}
