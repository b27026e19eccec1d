#include "bench_machine.h"

#include <utility>

namespace bench {

BenchMachine::BenchMachine(int kind, const std::string& name)
    : sandbox(std::filesystem::temp_directory_path() / name) {
  std::filesystem::remove_all(sandbox);
  const std::string profile = R"({"driver": {"kind": )" + std::to_string(kind) + R"(, "DriverVersion": "1.0.800.0"}})";
  simulator::machine::MachineProfile parsed;
  if (!simulator::machine::ParseMachineProfile(profile, {}, parsed, failure)) return;
  parsed.sandbox = sandbox;
  if (!simulator::SimulatedMachine::Build(std::move(parsed), machine, failure)) return;
  devices = std::make_unique<platform::host::HostDevices>(machine->driver());
}

BenchMachine::~BenchMachine() {
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
}

std::unique_ptr<MiscCommon::CMiscCommon> BenchMachine::OpenChannel() {
  if (!devices) return nullptr;
  auto channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, system, random);
  if (channel->Open() != MiscCommon::MISC_SUCCESS) {
    failure = "the driver did not open";
    return nullptr;
  }
  return channel;
}

}  // namespace bench
