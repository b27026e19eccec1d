// Host stand-in for cmd.exe: "cmd /c <batch file> [arguments]" runs the batch file with
// RunBatch. The machine comes from the variables the host process backend sets for its children.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/text.h"
#include "batch_interpreter.h"
#include "simulator/machine/sandbox.h"
#include "simulator/machine/windows_path.h"

namespace {

// Unset variables read as empty strings, so the checks below can test their first character
// without a null check.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  // The /c switch is optional. Either way argv[first] is the batch file, and any later arguments
  // are ignored.
  if (first < argc && (std::string(argv[first]) == "/c" || std::string(argv[first]) == "/C")) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "cmd stand-in: usage: cmd /c <batch file>\n");
    return 1;
  }
  simulator::machine::WindowsPath current;
  // The current folder must parse as an absolute Windows path and the sandbox root must be
  // non-empty; both come from the environment the launching process sets.
  if (simulator::machine::ParseAbsoluteWindowsPath(base::FromUtf8(Variable("ROMWRIGHT_CURRENT_FOLDER")), current) !=
          platform::kErrorSuccess ||
      *Variable("ROMWRIGHT_SANDBOX") == '\0') {
    std::fprintf(stderr, "cmd stand-in: ROMWRIGHT_SANDBOX and ROMWRIGHT_CURRENT_FOLDER must be set\n");
    return 1;
  }
  const simulator::machine::Sandbox sandbox(Variable("ROMWRIGHT_SANDBOX"), current);
  simulator::machine::SandboxEntry batch;
  // The batch name is a Windows path, with relative names taken against the current folder, and
  // the file must exist in the sandbox.
  if (sandbox.Locate(base::FromUtf8(argv[first]), batch) != platform::kErrorSuccess || !batch.exists) {
    std::cout << "The system cannot find the path specified.\n";
    return 1;
  }
  std::ifstream file(batch.hostPath, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // The batch's exit code becomes this process's exit code.
  return static_cast<int>(simulator::standins::RunBatch(text.str(), sandbox, std::cout));
}
