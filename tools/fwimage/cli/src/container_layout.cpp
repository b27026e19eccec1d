/*
 * Walks the records of a BIOS Guard container for display without decoding any ROM. After the
 * header, whose length is the first 32-bit word, each record has a 48-byte header with the script
 * length at +28 and the data length at +32, then the script, the data and a 524-byte signature. A
 * script length of 0xFFFFFFFF marks the end record. The first length that does not fit returns the
 * records read so far with `complete` false.
 */
#include "container_layout.h"

#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"
#include "firmware/image/bios_guard.h"

namespace fwimage {
namespace {

constexpr size_t kHeaderTextOffset = 17;
constexpr uint64_t kRecordHeaderSize = 48;
constexpr uint64_t kSignatureSize = 524;
constexpr uint32_t kEndOfRecords = 0xFFFFFFFF;

bool HoldsSpsb(std::span<const uint8_t> text) {
  constexpr std::string_view kMarker = "/SPSB";
  return std::search(text.begin(), text.end(), kMarker.begin(), kMarker.end(),
                     [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); }) != text.end();
}

}  // namespace

std::optional<ContainerLayout> ReadContainerLayout(std::span<const uint8_t> image) {
  if (!firmware::IsBiosGuardImage(image)) return std::nullopt;
  ContainerLayout layout;
  layout.headerLength = *base::ReadU32At(image, 0);
  layout.spsb = HoldsSpsb(image.subspan(kHeaderTextOffset, layout.headerLength - kHeaderTextOffset));
  const uint64_t size = image.size();
  uint64_t p = layout.headerLength;
  while (p < size) {
    const auto script = base::ReadU32At(image, static_cast<size_t>(p + 28));
    if (script == kEndOfRecords) {
      layout.endRecord = static_cast<size_t>(p);
      break;
    }
    const auto data = base::ReadU32At(image, static_cast<size_t>(p + 32));
    // Lengths are compared with the space left (size - p), which cannot wrap because p < size; a
    // failed read of either length also ends up here.
    if (!script || !data || kRecordHeaderSize + *script > size - p ||
        *data > size - p - kRecordHeaderSize - *script) {
      layout.complete = false;
      return layout;
    }
    layout.records.push_back({static_cast<size_t>(p), *script, *data});
    // The signature is not bounds-checked, so p can pass the file end; the loop then stops and
    // bytesAfterRecords stays 0. Example: a record at 0x100 with script 0x20 and data 0x1000 puts
    // the next one at 0x135C.
    p += kRecordHeaderSize + *script + *data + kSignatureSize;
  }
  layout.bytesAfterRecords = p < size ? static_cast<size_t>(size - p) : 0;
  return layout;
}

}  // namespace fwimage
