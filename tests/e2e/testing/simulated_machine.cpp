#include "simulated_machine.h"

#include <fstream>

#include "romwright_paths.h"

namespace e2e {

SimulatedMachine::SimulatedMachine()
    : sandbox_(folder_.path() / "sandbox"), profile_({{"localTime", kFixedTime}}) {}

void SimulatedMachine::AddFileFault(std::string_view windowsPath, std::string_view operation, uint32_t error,
                                    uint32_t count, uint32_t after) {
  profile_["faults"]["files"].push_back({{"path", std::string(windowsPath)},
                                         {"operation", std::string(operation)},
                                         {"error", error},
                                         {"count", count},
                                         {"after", after}});
}

std::filesystem::path SimulatedMachine::HostPath(std::string_view windowsPath) const {
  std::filesystem::path path = sandbox_ / std::string(windowsPath.substr(0, 1));
  std::string_view rest = windowsPath.substr(2);
  while (!rest.empty()) {
    const size_t separator = rest.find('\\');
    if (separator != 0) path /= std::string(rest.substr(0, separator));
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return path;
}

bool SimulatedMachine::Exists(std::string_view windowsPath) const {
  std::error_code error;
  return std::filesystem::exists(HostPath(windowsPath), error);
}

void SimulatedMachine::SetSettingsLines(const std::string& lines) {
  std::ofstream(folder_.path() / "settings.ini", std::ios::binary)
      << kBuiltInSettings << lines;
  profile_["payloads"]["3000"] = "settings.ini";
}

ProgramResult SimulatedMachine::Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  const std::filesystem::path profileFile = folder_.path() / "machine.json";
  std::ofstream(profileFile) << profile_.dump(2);
  ++runs_;
  ProgramLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.environment = {{"ROMWRIGHT_MACHINE", profileFile.string()}, {"ROMWRIGHT_SANDBOX", sandbox_.string()}};
  launch.standardErrorFile = folder_.path() / ("stderr-" + std::to_string(runs_) + ".txt");
  return RunProgram(launch);
}

}  // namespace e2e
