// Session set-up and a 21 MiB capsule upload in MF1301 chunks over each driver kind, against the
// simulated driver through the host backends (its OpenSSL work is included in the figures).
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_system.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "simulator/driver/simulated_driver.h"

namespace {

using namespace MiscCommon;
namespace sim = simulator::driver;

constexpr size_t kImageSize = 0x01500000;  // the expanded firmware image
constexpr size_t kChunk = 65519;           // the largest MF1301 chunk

struct Machine {
  explicit Machine(int kind) {
    std::string error;
    sim::SimulatedDriver::FromProfile({{"driver", {{"kind", kind}, {"DriverVersion", "1.0.800.0"}}}}, driver, error);
    devices = std::make_unique<platform::host::HostDevices>(*driver);
    driver->misc().Register(0x1301, [](std::span<uint8_t> packet) { packet[0] = 0; });
  }
  std::unique_ptr<CMiscCommon> Open() {
    auto channel = std::make_unique<CMiscCommon>(*devices, cng, system, random);
    channel->Open();
    return channel;
  }
  std::unique_ptr<sim::SimulatedDriver> driver;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  HdrandState random;
};

void SessionSetup(benchmark::State& state) {
  Machine machine(static_cast<int>(state.range(0)));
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
