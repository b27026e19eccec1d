// The whole update in this process, as `romwright UiMode=2 NoShutdownInTool=1` runs it on the
// default machine: each iteration builds the machine in an emptied scratch sandbox (its firmware
// state must not carry over) and runs the program's sequence through the host's ports, with the
// program's own payloads linked in and the log's retry sleep made a no-op. `peak_rss_MiB` is the
// process's peak resident set (getrusage), simulator included: run this benchmark alone for a
// figure of its own.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/command_line_rules.h"
#include "platform/host/machine_ports.h"
#include "romwright/app/romwright_run.h"
#include "simulator/machine/machine_profile.h"
#include "simulator/machine/sandbox.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace {

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// Builds the default machine in `sandbox` as the program's process does; null on failure.
std::unique_ptr<simulator::SimulatedMachine> BuildMachine(const std::filesystem::path& sandbox, std::string& error) {
  std::unique_ptr<simulator::SimulatedMachine> machine;
  const nlohmann::json profile = {{"sandbox", sandbox.string()}};
  if (!simulator::SimulatedMachine::FromProfileText(profile.dump(), {}, machine, error)) return nullptr;
  machine->driver().SetTracing(false);  // as in the program's process
  return machine;
}

uint32_t RunOnce(simulator::SimulatedMachine& machine) {
  const std::vector<std::u16string> commandLine{machine.profile().folders.program, u"UiMode=2", u"NoShutdownInTool=1"};
  platform::host::MachinePorts host(machine, platform::common::JoinCommandLine(commandLine), false);
  romwright::CRomwrightRun run(romwright::RomwrightPortsOf(host.platform()), {[](uint32_t) {}, nullptr});
  return run.Run();
}

void WholeRun(benchmark::State& state) {
  const std::filesystem::path sandbox = std::filesystem::temp_directory_path() / "romwright-whole-run-bench";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(sandbox);
    state.ResumeTiming();
    std::string error;
    const std::unique_ptr<simulator::SimulatedMachine> machine = BuildMachine(sandbox, error);
    if (!machine) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (RunOnce(*machine) != 0) {
      state.SkipWithError("the run did not end with exit code 0");
      break;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
