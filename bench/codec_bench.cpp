// Loading the firmware payload: LZNT1 expansion of a 0x01500000-byte firmware-like image and its
// CRC-32/BZIP2, against memcpy of the same size. "Fresh" buffers are newly allocated for every
// iteration (untouched pages, as when the payload is loaded); "reused" ones are allocated once.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <time.h>

#include <cstring>
#include <cstdlib>

#include "codec/crc32_bzip2.h"
#include "codec/lznt1.h"
#include "codec/testing/test_data.h"

namespace {

using codec::testing::kFirmwareImageSize;

struct Payload {
  std::vector<uint8_t> image = codec::testing::MakeFirmwareLikeImage(kFirmwareImageSize, 1);
  std::vector<uint8_t> stream = codec::Lznt1Compress(image);
};

const Payload& SharedPayload() {
  static const Payload payload;
  return payload;
}

// Newly mapped pages for every iteration, as a new allocation of that size gets them: the first
// write to each page faults. (malloc would hand the same, already touched pages back.)
class FreshBuffer {
 public:
  FreshBuffer() {
    void* p = mmap(nullptr, kFirmwareImageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::abort();
    data_ = static_cast<uint8_t*>(p);
  }
  ~FreshBuffer() { munmap(data_, kFirmwareImageSize); }
  FreshBuffer(const FreshBuffer&) = delete;
  FreshBuffer& operator=(const FreshBuffer&) = delete;
  uint8_t* get() const { return data_; }

 private:
  uint8_t* data_;
};

// The plain byte-at-a-time decoder, as a yardstick for the one under test; valid streams only.
void ExpandByteLoop(const std::vector<uint8_t>& stream, uint8_t* out) {
  size_t in = 0;
  uint8_t* chunk = out;
  while (in + 2 <= stream.size()) {
    const unsigned header = stream[in] | (stream[in + 1] << 8);
    const size_t end = in + 2 + (header & 0xFFF) + 1;
    in += 2;
    uint8_t* dst = chunk;
    if (!(header & 0x8000)) {
      while (in < end) *dst++ = stream[in++];
    }
    while (in < end) {
      unsigned flags = stream[in++];
      for (int bit = 0; bit < 8 && in < end; ++bit, flags >>= 1) {
        if (!(flags & 1)) {
          *dst++ = stream[in++];
          continue;
        }
        const unsigned token = stream[in] | (stream[in + 1] << 8);
        in += 2;
        unsigned lengthBits = 12;
        for (size_t limit = 16; static_cast<size_t>(dst - chunk) > limit && lengthBits > 4; limit *= 2) --lengthBits;
        const size_t displacement = (token >> lengthBits) + 1;
        for (size_t n = (token & ((1u << lengthBits) - 1)) + 3; n > 0; --n, ++dst) *dst = *(dst - displacement);
      }
    }
    chunk += 4096;
  }
}

void Expand(const Payload& payload, uint8_t* out) {
  uint32_t finalSize = 0;
  const codec::NtStatus status = codec::Lznt1Decompress({out, kFirmwareImageSize}, payload.stream, finalSize);
  if (status != codec::kStatusSuccess || finalSize != kFirmwareImageSize) std::abort();
}

// This thread's CPU time, as the benchmark library reports it: the machines are shared and
// wall time swings with the load.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Best of a few memcpy runs of the image, into fresh pages or into a reused buffer.
double SecondsOfMemcpy(bool fresh) {
  const std::vector<uint8_t>& from = SharedPayload().image;
  std::vector<uint8_t> reused(kFirmwareImageSize);
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    FreshBuffer freshBuffer;
    uint8_t* to = fresh ? freshBuffer.get() : reused.data();
    const double start = CpuSeconds();
    std::memcpy(to, from.data(), kFirmwareImageSize);
    benchmark::DoNotOptimize(to);
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFirmwareImageSize));
}

void BM_Lznt1ExpandFreshBuffer(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  for (auto _ : state) {
    FreshBuffer out;
    Expand(payload, out.get());
    benchmark::DoNotOptimize(out.get());
  }
  SetBytes(state);
}
BENCHMARK(BM_Lznt1ExpandFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_Lznt1ExpandReusedBuffer(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  std::vector<uint8_t> out(kFirmwareImageSize);
  for (auto _ : state) {
    Expand(payload, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_Lznt1ExpandReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_ByteLoopExpandReusedBuffer(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  std::vector<uint8_t> out(kFirmwareImageSize);
  ExpandByteLoop(payload.stream, out.data());
  if (out != payload.image) std::abort();
  for (auto _ : state) {
    ExpandByteLoop(payload.stream, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_ByteLoopExpandReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_Crc32Bzip2(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  for (auto _ : state) benchmark::DoNotOptimize(codec::ComputeCrc32Bzip2(payload.image));
  SetBytes(state);
}
BENCHMARK(BM_Crc32Bzip2)->Unit(benchmark::kMillisecond);

void BM_Crc32Bzip2Bytewise(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  for (auto _ : state) benchmark::DoNotOptimize(codec::ComputeCrc32Bzip2Bytewise(payload.image));
  SetBytes(state);
}
BENCHMARK(BM_Crc32Bzip2Bytewise)->Unit(benchmark::kMillisecond);

void BM_MemcpyReusedBuffer(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  std::vector<uint8_t> out(kFirmwareImageSize);
  for (auto _ : state) {
    std::memcpy(out.data(), payload.image.data(), kFirmwareImageSize);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_MemcpyFreshBuffer(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  for (auto _ : state) {
    FreshBuffer out;
    std::memcpy(out.get(), payload.image.data(), kFirmwareImageSize);
    benchmark::DoNotOptimize(out.get());
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyFreshBuffer)->Unit(benchmark::kMillisecond);

// What loading payload 3003 does: one fresh allocation of the expanded size, expansion, CRC.
// The counters give this time over that of a memcpy of the image into fresh pages and into a
// reused buffer.
void BM_LoadPayloadExpandAndCrc(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  const uint32_t expected = codec::ComputeCrc32Bzip2(payload.image);
  const double memcpyFresh = SecondsOfMemcpy(true);
  const double memcpyReused = SecondsOfMemcpy(false);
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    FreshBuffer out;
    Expand(payload, out.get());
    if (codec::ComputeCrc32Bzip2({out.get(), kFirmwareImageSize}) != expected) std::abort();
    seconds += CpuSeconds() - start;
  }
  SetBytes(state);
  const double perIteration = seconds / static_cast<double>(state.iterations());
  state.counters["x_memcpy_fresh"] = perIteration / memcpyFresh;
  state.counters["x_memcpy_reused"] = perIteration / memcpyReused;
}
BENCHMARK(BM_LoadPayloadExpandAndCrc)->Unit(benchmark::kMillisecond);

void BM_Lznt1Compress(benchmark::State& state) {
  const Payload& payload = SharedPayload();
  size_t compressedSize = 0;
  for (auto _ : state) compressedSize = codec::Lznt1Compress(payload.image).size();
  SetBytes(state);
  state.counters["ratio_percent"] = 100.0 * static_cast<double>(compressedSize) / static_cast<double>(kFirmwareImageSize);
}
BENCHMARK(BM_Lznt1Compress)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
