// LoadPayload of the update program with the input as an RT_RCDATA resource of its own file, read
// as a compressed record and as raw bytes: the size query, then a load into exactly the reported
// size, then the extraction to a file. A successful load must give what the record promises.
//
// The product allocates whatever expanded size a record claims (its payloads are its own), so a
// record claiming more than kAllocationCap is only size-queried here: a header claiming 4 GiB
// must not make the harness allocate it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"
#include "codec/lznt1.h"
#include "fake_resources.h"
#include "fake_system.h"
#include "memory_file_system.h"
#include "platform/decompressor.h"
#include "romwright/core/log.h"
#include "romwright/core/payloads.h"

namespace {

constexpr uint16_t kId = romwright::kPayloadFirmwareImage;
constexpr uint32_t kAllocationCap = 64u << 20;
constexpr char16_t kExtractPath[] = u"C:\\Temp\\payload.bin";

// RtlDecompressBuffer as the host has it: the codec's decoder.
class CodecDecompressor : public platform::Decompressor {
 public:
  bool Available() override { return true; }
  platform::NtStatus Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                                uint32_t& finalSize) override {
    if (format != platform::kCompressionFormatLznt1) return platform::kStatusUnsupportedCompression;
    return codec::Lznt1Decompress(out, in, finalSize);
  }
};

struct Fixture {
  explicit Fixture(std::span<const uint8_t> resource) {
    resources.AddRcData(kId, std::vector<uint8_t>(resource.begin(), resource.end()));
    files.AddFolder(u"C:\\Logs");
    files.AddFolder(u"C:\\Temp");
    log.OpenAt(romwright::CLog::kDetailLevel, u"C:\\Logs\\Romwright.log");
  }

  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  fakes::FakeResources resources;
  CodecDecompressor decompressor;
  romwright::CLog log{files, system, [](uint32_t) {}};
  romwright::CPayloads payloads{{resources, decompressor, files, system, log}};
};

void Require(bool condition) {
  if (!condition) std::abort();
}

// Size query and load; the loaded bytes, or nullopt when the payload was refused or too large.
std::optional<std::vector<uint8_t>> Load(romwright::CPayloads& payloads, bool compressed, uint32_t& reported) {
  reported = 0;
  if (payloads.LoadPayload(u"", {}, reported, kId, compressed) != 0) return std::nullopt;
  if (reported == 0 || reported > kAllocationCap) return std::nullopt;
  std::vector<uint8_t> data(reported);
  uint32_t length = reported;
  if (payloads.LoadPayload(u"", data, length, kId, compressed) != 0) return std::nullopt;
  Require(length == reported);
  return data;
}

void CheckCompressed(std::span<const uint8_t> record) {
  Fixture f(record);
  uint32_t reported = 0;
  const std::optional<std::vector<uint8_t>> data = Load(f.payloads, true, reported);
  if (record.size() >= romwright::CPayloads::kHeaderSize) Require(reported == base::ReadU32At(record, 4).value());
  if (!data) return;
  Require(codec::ComputeCrc32Bzip2(*data) == base::ReadU32At(record, 0).value());

  Require(f.payloads.ExtractPayloadToFile(u"", kExtractPath, kId, true) == 0);
  Require(f.files.FileBytes(kExtractPath) == *data);
}

void CheckRaw(std::span<const uint8_t> resource) {
  Fixture f(resource);
  uint32_t reported = 0;
  const std::optional<std::vector<uint8_t>> data = Load(f.payloads, false, reported);
  if (!data) return;
  Require(std::equal(data->begin(), data->end(), resource.begin(), resource.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> resource(data, size);
  CheckCompressed(resource);
  CheckRaw(resource);
  return 0;
}
