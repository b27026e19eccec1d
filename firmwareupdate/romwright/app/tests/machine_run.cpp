/*
 * Runs the update program once, in this process, on a simulated machine built from a JSON profile,
 * and collects its exit code and log for assertions. The constructor places the sandbox under the
 * scratch folder and seeds the profile with a fixed local time. SetSettingsLines writes a settings
 * file and points the profile's payload "3000" at it. Run adds the sandbox to a copy of the
 * profile, builds the machine, runs the program and then reads the log from the sandbox.
 */
#include "machine_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/text.h"
#include "core_test_support.h"
#include "platform/common/command_line_rules.h"
#include "platform/host/machine_ports.h"
#include "romwright/app/romwright_run.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace romwright::testing_support {
namespace {

// Written ahead of the test's lines, so every settings file starts with these keys.
constexpr char kBuiltInSettings[] = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

}  // namespace

MachineRun::MachineRun() : sandbox_(folder_.path() / "sandbox"), profile_({{"localTime", "2024-03-05T07:08:09"}}) {}

void MachineRun::SetSettingsLines(const std::string& lines) {
  // Each call overwrites the whole file, so lines from an earlier call are lost; the temporary
  // stream is closed at the end of this statement, before any Run.
  std::ofstream(folder_.path() / "settings.ini", std::ios::binary) << kBuiltInSettings << lines;
  profile_["payloads"]["3000"] = (folder_.path() / "settings.ini").string();
}

MachineRunResult MachineRun::Run(const std::vector<std::u16string>& arguments, CompanionChecks* companions) {
  MachineRunResult result;
  // A copy, so the sandbox entry never lands in profile_.
  nlohmann::json overlay = profile_;
  overlay["sandbox"] = sandbox_.string();
  std::unique_ptr<simulator::SimulatedMachine> machine;
  // On failure machineBuilt stays false, machineError holds the reason, exitCode stays 0 and log
  // stays empty.
  if (!simulator::SimulatedMachine::FromProfileText(overlay.dump(), folder_.path(), machine, result.machineError)) {
    return result;
  }
  result.machineBuilt = true;
  // Argument zero is the program path from the machine's own profile, ahead of the test's
  // arguments.
  std::vector<std::u16string> commandLine{machine->profile().folders.program};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  platform::host::MachinePorts host(*machine, platform::common::JoinCommandLine(commandLine), false);
  {
    // Closing this scope destroys the run before the log file is opened below.
    CRomwrightRun run(RomwrightPortsOf(host.platform()), {[](uint32_t) {}, companions});
    result.exitCode = run.Run();
  }
  // A missing log file gives an empty stream, so log comes back empty.
  std::ifstream stream(sandbox_ / kDefaultLogPath, std::ios::binary);
  result.log = LogTexts(std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {}));
  return result;
}

::testing::AssertionResult HasLinesInOrder(const std::vector<std::u16string>& lines,
                                           const std::vector<std::u16string>& expected) {
  // Each expected line is taken at its first occurrence after the previous one: lines {a, b, a, c}
  // against {a, c} move next to 1 at the first a and to 2 at c.
  size_t next = 0;
  for (const std::u16string& line : lines) {
    if (next < expected.size() && line == expected[next]) ++next;
  }
  // An empty `expected` always succeeds.
  if (next == expected.size()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  // expected[next] is the first line not found in order; the whole log follows, one quoted line
  // each.
  failure << "missing (in order) \"" << base::ToUtf8(expected[next]) << "\"; the log holds:";
  for (const std::u16string& line : lines) failure << "\n  \"" << base::ToUtf8(line) << "\"";
  return failure;
}

}  // namespace romwright::testing_support
