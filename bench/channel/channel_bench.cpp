// Session set-up and a 21 MiB capsule upload in MF1301 chunks over each driver kind, against the
// simulated machine's driver through the host backends (its OpenSSL work is included in the
// figures; MF1301 answers at once instead of the BIOS, so that only the channel is measured).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <vector>

#include "bench_machine.h"

namespace {

using namespace MiscCommon;

constexpr size_t kImageSize = 0x01500000;  // the expanded firmware image
constexpr size_t kChunk = 65519;           // the largest MF1301 chunk

// The bench machine with MF1301 answering at once in place of the BIOS.
struct ChannelMachine : bench::BenchMachine {
  explicit ChannelMachine(int kind) : BenchMachine(kind, "romwright-channel-bench") {
    if (machine) machine->driver().misc().Register(0x1301, [](std::span<uint8_t> packet) { packet[0] = 0; });
  }
};

void SessionSetup(benchmark::State& state) {
  ChannelMachine machine(static_cast<int>(state.range(0)));
  if (!machine.failure.empty()) {
    state.SkipWithError(machine.failure.c_str());
    return;
  }
  for (auto _ : state) {
    auto channel = machine.OpenChannel();
    if (!channel || !channel->HasSession()) {
      state.SkipWithError("no session");
      return;
    }
    channel.reset();
    machine.machine->driver().ClearTrace();
  }
}
BENCHMARK(SessionSetup)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void Upload21MiB(benchmark::State& state) {
  ChannelMachine machine(static_cast<int>(state.range(0)));
  auto channel = machine.OpenChannel();
  if (!channel) {
    state.SkipWithError(machine.failure.c_str());
    return;
  }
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
    machine.machine->driver().ClearTrace();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(Upload21MiB)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
