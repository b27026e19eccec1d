#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"
#include "simulator/bios/capsule_images.h"

namespace simulator::bios {
namespace {

// Container header: [0] uint32 header length H, [8] "_AMIPFAT", [17] header text up to H.
constexpr size_t kMagicOffset = 8;
constexpr std::string_view kMagic = "_AMIPFAT";
constexpr size_t kHeaderTextOffset = 17;
constexpr size_t kMinimumHeader = 18;
// Record: [28] uint32 script length S (0xFFFFFFFF ends the list), [32] uint32 data length D,
// [48] script, then the data, then a 524-byte signature block.
constexpr size_t kScriptLengthOffset = 28;
constexpr size_t kDataLengthOffset = 32;
constexpr size_t kRecordHeader = 48;
constexpr size_t kSignatureBlock = 524;
constexpr uint32_t kEndOfRecords = 0xFFFFFFFF;

bool Contains(std::span<const uint8_t> bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeBiosGuardContainer(std::span<const uint8_t> file) {
  const std::optional<uint32_t> headerLength = base::ReadU32At(file, 0);
  if (file.size() < kMinimumHeader || !headerLength || *headerLength < kMinimumHeader || *headerLength > file.size() ||
      !std::equal(kMagic.begin(), kMagic.end(), file.begin() + kMagicOffset)) {
    return std::nullopt;
  }
  const bool skipFirst = Contains(file.subspan(kHeaderTextOffset, *headerLength - kHeaderTextOffset), "/SPSB");
  std::vector<uint8_t> rom;
  rom.reserve(file.size());  // the pieces never add up to more than the container
  size_t position = *headerLength;
  for (bool first = true; position < file.size(); first = false) {
    const std::optional<uint32_t> scriptLength = base::ReadU32At(file, position + kScriptLengthOffset);
    if (!scriptLength) return std::nullopt;
    if (*scriptLength == kEndOfRecords) break;
    const std::optional<uint32_t> dataLength = base::ReadU32At(file, position + kDataLengthOffset);
    const size_t available = file.size() - position;
    if (!dataLength || kRecordHeader > available || *scriptLength > available - kRecordHeader ||
        *dataLength > available - kRecordHeader - *scriptLength) {
      return std::nullopt;
    }
    const size_t dataStart = position + kRecordHeader + *scriptLength;
    if (!(first && skipFirst)) rom.insert(rom.end(), file.begin() + dataStart, file.begin() + dataStart + *dataLength);
    position = dataStart + *dataLength + kSignatureBlock;
  }
  return rom;
}

}  // namespace simulator::bios
