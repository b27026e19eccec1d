// Session set-up and a 21 MiB capsule upload in MF1301 chunks over each driver kind, against the
// simulated machine's driver through the host backends (its OpenSSL work is included in the
// figures; MF1301 answers at once instead of the BIOS, so that only the channel is measured).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_system.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace {

using namespace MiscCommon;

constexpr size_t kImageSize = 0x01500000;  // the expanded firmware image
constexpr size_t kChunk = 65519;           // the largest MF1301 chunk

// The default machine with the driver kind of the argument; its sandbox is a scratch folder, so the
// firmware state of an earlier run does not leak in.
struct Machine {
  explicit Machine(int kind) : sandbox(std::filesystem::temp_directory_path() / "romwright-channel-bench") {
    std::filesystem::remove_all(sandbox);
    const std::string profile =
        R"({"driver": {"kind": )" + std::to_string(kind) + R"(, "DriverVersion": "1.0.800.0"}})";
    simulator::machine::MachineProfile parsed;
    std::string error;
    if (!simulator::machine::ParseMachineProfile(profile, {}, parsed, error)) {
      failure = error;
      return;
    }
    parsed.sandbox = sandbox;
    if (!simulator::SimulatedMachine::Build(std::move(parsed), machine, error)) {
      failure = error;
      return;
    }
    driver = &machine->driver();
    devices = std::make_unique<platform::host::HostDevices>(*driver);
    driver->misc().Register(0x1301, [](std::span<uint8_t> packet) { packet[0] = 0; });
  }
  ~Machine() { std::filesystem::remove_all(sandbox); }
  std::unique_ptr<CMiscCommon> Open() {
    auto channel = std::make_unique<CMiscCommon>(*devices, cng, system, random);
    channel->Open();
    return channel;
  }
  std::filesystem::path sandbox;
  std::string failure;
  std::unique_ptr<simulator::SimulatedMachine> machine;
  simulator::driver::SimulatedDriver* driver = nullptr;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  HdrandState random;
};

void SessionSetup(benchmark::State& state) {
  Machine machine(static_cast<int>(state.range(0)));
  if (!machine.failure.empty()) {
    state.SkipWithError(machine.failure.c_str());
    return;
  }
  for (auto _ : state) {
    auto channel = machine.Open();
    if (!channel->HasSession()) state.SkipWithError("no session");
    channel.reset();
    machine.driver->ClearTrace();
  }
}
BENCHMARK(SessionSetup)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void Upload21MiB(benchmark::State& state) {
  Machine machine(static_cast<int>(state.range(0)));
  if (!machine.failure.empty()) {
    state.SkipWithError(machine.failure.c_str());
    return;
  }
  auto channel = machine.Open();
  std::vector<uint8_t> image(kImageSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  for (auto _ : state) {
    for (size_t offset = 0; offset < image.size(); offset += kChunk) {
      const size_t n = std::min(kChunk, image.size() - offset);
      uint8_t status = 0xFF;
      if (channel->MF1301(1, static_cast<uint32_t>(offset), std::span<const uint8_t>(image).subspan(offset, n),
                          status) != MISC_SUCCESS ||
          status != 0) {
        state.SkipWithError("upload failed");
        return;
      }
    }
    machine.driver->ClearTrace();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(Upload21MiB)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
