// The phases of a whole update on the default machine that the other benchmarks of this folder
// do not cover: expanding the embedded payload, the driver session, the identity reads and the
// update request. The retry sleeps of the log and the channel only run on busy answers, which
// the default machine never gives, so nothing is slept here.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_machine.h"
#include "fake_resources.h"
#include "memory_file_system.h"
#include "platform/host/host_decompressor.h"
#include "romwright/core/log.h"
#include "romwright/core/payloads.h"
#include "romwright/identity/read_firmware_identity.h"
#include "romwright/update/secure_updater.h"

namespace {

using bench::EmbeddedImage;

// Payload 3003 as the program loads it: the size first, then the whole image, CRC-checked.
void ExpandEmbeddedPayload(benchmark::State& state) {
  fakes::FakeResources resources;
  resources.AddRcData(3003, bench::ReadBenchFile(ROMWRIGHT_PAYLOAD3003_PATH));
  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  platform::host::HostDecompressor decompressor;
  romwright::CLog log(files, system);
  romwright::CPayloads payloads({resources, decompressor, files, system, log});
  std::vector<uint8_t> image;
  for (auto _ : state) {
    uint32_t length = 0;
    if (payloads.LoadPayload(u"", {}, length, 3003, true) != 0) state.SkipWithError("no payload size");
    image.resize(length);
    if (payloads.LoadPayload(u"", image, length, 3003, true) != 0) state.SkipWithError("the payload did not load");
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(ExpandEmbeddedPayload)->Unit(benchmark::kMillisecond);

// Opening the driver: discovery and the session set-up of each driver kind.
void OpenSession(benchmark::State& state) {
  bench::BenchMachine machine(static_cast<int>(state.range(0)), "romwright-phase-bench");
  for (auto _ : state) {
    std::unique_ptr<MiscCommon::CMiscCommon> channel = machine.OpenChannel();
    if (!channel) state.SkipWithError(machine.failure.c_str());
    machine.machine->driver().ClearTrace();
  }
}
BENCHMARK(OpenSession)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void ReadIdentity(benchmark::State& state) {
  bench::BenchMachine machine(static_cast<int>(state.range(0)), "romwright-phase-bench");
  const std::unique_ptr<MiscCommon::CMiscCommon> channel = machine.OpenChannel();
  if (!channel) return state.SkipWithError(machine.failure.c_str());
  fakes::MemoryFileSystem files;
  romwright::CLog log(files, machine.system);
  log.OpenAt(0, u"C:\\Romwright.log");
  for (auto _ : state) {
    romwright::FirmwareIdentity identity;
    romwright::ReadFirmwareIdentity(*channel, log, identity);
    benchmark::DoNotOptimize(identity.currentBios);
    machine.machine->driver().ClearTrace();
  }
}
BENCHMARK(ReadIdentity)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The update request after an upload (the upload itself is left out of the figure).
void RequestUpdate(benchmark::State& state) {
  const std::vector<uint8_t>& image = EmbeddedImage();
  bench::BenchMachine machine(static_cast<int>(state.range(0)), "romwright-phase-bench");
  const std::unique_ptr<MiscCommon::CMiscCommon> channel = machine.OpenChannel();
  if (image.empty() || !channel) return state.SkipWithError("no image or no driver");
  fakes::MemoryFileSystem files;
  romwright::CLog log(files, machine.system);
  log.OpenAt(0, u"C:\\Romwright.log");
  romwright::CSecureUpdater updater(*channel, log);
  for (auto _ : state) {
    state.PauseTiming();
    updater.QueryUpdateInterface();
    const bool uploaded = updater.Upload(image) == romwright::UpdaterStatus::Done;
    state.ResumeTiming();
    if (!uploaded || updater.RequestUpdate() != romwright::UpdaterStatus::Done) state.SkipWithError("refused");
    machine.machine->driver().ClearTrace();
  }
}
BENCHMARK(RequestUpdate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
