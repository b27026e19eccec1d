// The embedded 21 MiB firmware image: reading it as the updater does (parse + capsule type), and a
// whole Upload through the simulated driver and BIOS of the default machine over each driver kind
// (the simulator's OpenSSL work and its capsule assembly are included in the figures).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_machine.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/capsule_detection.h"
#include "memory_file_system.h"
#include "romwright/core/log.h"
#include "romwright/update/secure_updater.h"

namespace {

using bench::EmbeddedImage;

void ParseAndDetect(benchmark::State& state) {
  const std::vector<uint8_t>& image = EmbeddedImage();
  if (image.empty()) state.SkipWithError("embedded image not found");
  for (auto _ : state) {
    firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
    uint32_t batteryMask = 0;
    const firmware::CapsuleType type = firmware::DetectCapsuleType(image, batteryMask, nullptr);
    benchmark::DoNotOptimize(parsed.miscHeaderOffset);
    benchmark::DoNotOptimize(type);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(ParseAndDetect)->Unit(benchmark::kMillisecond);

void UploadEmbeddedImage(benchmark::State& state) {
  const std::vector<uint8_t>& image = EmbeddedImage();
  bench::BenchMachine machine(static_cast<int>(state.range(0)), "romwright-update-bench");
  const std::unique_ptr<MiscCommon::CMiscCommon> channel = machine.OpenChannel();
  if (image.empty() || !channel) {
    state.SkipWithError(image.empty() ? "embedded image not found" : machine.failure.c_str());
    return;
  }
  fakes::MemoryFileSystem files;
  romwright::CLog log(files, machine.system);
  log.OpenAt(0, u"C:\\Romwright.log");  // level 0: the figures leave out the log's file work
  romwright::CSecureUpdater updater(*channel, log);
  for (auto _ : state) {
    const romwright::UpdaterStatus status = updater.Upload(image);
    if (status != romwright::UpdaterStatus::Done) state.SkipWithError("the upload failed");
    machine.machine->driver().ClearTrace();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(UploadEmbeddedImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
