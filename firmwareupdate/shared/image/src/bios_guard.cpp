/*
 * Joins the ROM pieces of a BIOS Guard container into one buffer. IsBiosGuardImage gates
 * DecodeImage, which walks the records from the header length onward, copying each data block and
 * stepping over its script and signature block. A record that runs past the input logs one error
 * line and yields an empty ROM. With trimming, Trim then shortens the joined ROM using the
 * directory address in its misc table header.
 */
#include "firmware/image/bios_guard.h"

#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"
#include "firmware/image/misc_table.h"
#include "image_bytes.h"

namespace firmware {

namespace {

constexpr size_t kMinimumHeaderLength = 18;
constexpr size_t kMagicOffset = 8;
constexpr std::string_view kMagic = "_AMIPFAT";
constexpr size_t kHeaderTextOffset = 17;
constexpr std::string_view kSkipFirstDataMarker = "/SPSB";

constexpr uint64_t kScriptLengthOffset = 28;
constexpr uint64_t kDataLengthOffset = 32;
constexpr uint64_t kScriptOffset = 48;
constexpr uint64_t kSignatureBlockLength = 524;
constexpr uint32_t kEndOfRecords = 0xFFFFFFFF;

constexpr uint32_t kMiscDirectoryAddressOffset = 52;

bool ContainsText(std::span<const uint8_t> bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(),
                     [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); }) != bytes.end();
}

void Log(ImageLog* log, std::u16string_view line) {
  if (log) log->Line(line);
}

// Cuts the decoded ROM behind its misc table as the container's ROM length rule says.
void Trim(std::vector<uint8_t>& rom) {
  const auto header = FindMiscTableHeader(rom);
  if (!header) return;
  const auto directory = base::ReadU32At(rom, *header + kMiscDirectoryAddressOffset);
  if (!directory) return;
  // In 32 bits, a 0x2000-byte ROM whose directory address is 0x1F00 gives 0x100 + 128 = 0x180
  // bytes; an address above the low length wraps to a large value and the ROM is left as is.
  const uint32_t length = static_cast<uint32_t>(rom.size() % 0x10000) - *directory + 128u;
  if (length < rom.size()) rom.resize(length);
}

}  // namespace

bool IsBiosGuardImage(std::span<const uint8_t> image) {
  if (image.size() < kMinimumHeaderLength) return false;
  const auto headerLength = base::ReadU32At(image, 0);
  return headerLength && *headerLength >= kMinimumHeaderLength && *headerLength <= image.size() &&
         detail::MatchesAt(image, kMagicOffset, kMagic);
}

namespace BiosGuard {

std::vector<uint8_t> DecodeImage(std::span<const uint8_t> image, bool trim, ImageLog* log) {
  if (!IsBiosGuardImage(image)) return {};
  const uint64_t size = image.size();
  const uint64_t headerLength = *base::ReadU32At(image, 0);
  // IsBiosGuardImage has made headerLength at least 18 and at most the size, so this subspan stays
  // inside the image.
  const bool skipFirstData =
      ContainsText(image.subspan(kHeaderTextOffset, static_cast<size_t>(headerLength) - kHeaderTextOffset),
                   kSkipFirstDataMarker);

  std::vector<uint8_t> rom;
  rom.reserve(image.size());  // the pieces never add up to more than the container
  uint64_t p = headerLength;
  for (bool first = true; p < size; first = false) {
    // A record header cut off before its script length.
    if (kScriptLengthOffset + 4 > size - p) {
      Log(log, u"BiosGuard::DecodeImage - Invalid 3");
      return {};
    }
    const uint64_t record = p;
    const uint32_t scriptLength = *base::ReadU32At(image, static_cast<size_t>(record + kScriptLengthOffset));
    if (scriptLength == kEndOfRecords) break;
    // The record's 48-byte header and its script must both fit in what is left.
    if (kScriptOffset + scriptLength > size - p) {
      Log(log, u"BiosGuard::DecodeImage - Invalid 1");
      return {};
    }
    p += kScriptOffset + scriptLength;
    // Inside the 48 bytes just checked. Read for a skipped piece too, to step over it.
    const uint32_t dataLength = *base::ReadU32At(image, static_cast<size_t>(record + kDataLengthOffset));
    if (dataLength > size - p) {
      Log(log, u"BiosGuard::DecodeImage - Invalid 2");
      return {};
    }
    // With "/SPSB" in the header text only the first record's data is left out; later records are
    // always copied.
    if (!(first && skipFirstData)) {
      const auto piece = image.subspan(static_cast<size_t>(p), dataLength);
      rom.insert(rom.end(), piece.begin(), piece.end());
    }
    // p may now pass size, which ends the loop; in 64 bits the sum cannot wrap.
    p += dataLength + kSignatureBlockLength;
  }
  if (trim) Trim(rom);
  return rom;
}

}  // namespace BiosGuard

}  // namespace firmware
