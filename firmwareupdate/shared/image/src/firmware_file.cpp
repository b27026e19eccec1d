#include "firmware/image/firmware_file.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "firmware_volume.h"
#include "image_bytes.h"

namespace firmware {

namespace {

constexpr size_t kVolumeScanStep = 16;
constexpr size_t kVolumeScanMinimum = 64;  // a volume is looked for only where 64 bytes remain
constexpr size_t kVolumeHeaderLengthOffset = 48;
constexpr size_t kFileAttributesOffset = 19;
constexpr size_t kFileSizeOffset = 20;
constexpr size_t kLargeFileSizeOffset = 24;
constexpr uint8_t kLargeFileAttribute = 0x01;
constexpr size_t kFileHeaderLength = 24;
constexpr size_t kLargeFileHeaderLength = 28;

bool IsFileSystemGuid(const base::Guid& guid) {
  return std::find(kFirmwareFileSystemGuids.begin(), kFirmwareFileSystemGuids.end(), guid) !=
         kFirmwareFileSystemGuids.end();
}

// The file `file` among the files of the volume [volume, volumeEnd) of `data`.
std::optional<FirmwareFileLocation> FindFileInVolume(std::span<const uint8_t> data, size_t volume, size_t volumeEnd,
                                                     const base::Guid& file) {
  const auto volumeBytes = data.first(volumeEnd);
  size_t offset = volume + *base::ReadU16At(data, volume + kVolumeHeaderLengthOffset);
  while (detail::Fits(volumeBytes, offset, kFileHeaderLength)) {
    const uint8_t attributes = volumeBytes[offset + kFileAttributesOffset];
    uint64_t size = 0;
    size_t headerLength = kFileHeaderLength;
    if (attributes & kLargeFileAttribute) {
      const auto largeSize = base::ReadU32At(volumeBytes, offset + kLargeFileSizeOffset);
      if (!largeSize) return std::nullopt;
      size = *largeSize;
      headerLength = kLargeFileHeaderLength;
    } else {
      base::ByteReader reader(volumeBytes.subspan(offset + kFileSizeOffset, 3));
      size = reader.U24();
    }
    // A size of zero, or one that cannot even hold the header, ends the volume like a file past its end.
    if (size < headerLength || !detail::Fits(volumeBytes, offset, size)) return std::nullopt;
    if (*base::ReadGuidAt(volumeBytes, offset) == file) {
      return FirmwareFileLocation{offset + headerLength, static_cast<size_t>(size) - headerLength};
    }
    offset = static_cast<size_t>((offset + size + 7) & ~uint64_t{7});
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> FirmwareVolumeLengthAt(std::span<const uint8_t> range, size_t offset) {
  if (!detail::MatchesAt(range, offset + kVolumeSignatureOffset, kVolumeSignature)) return std::nullopt;
  const auto length = base::ReadU64At(range, offset + kVolumeLengthOffset);
  // A zero length would never move the scan on; lengths past the range are no volume either.
  if (!length || *length == 0 || *length > range.size() - offset) return std::nullopt;
  if (!detail::Fits(range, offset + kVolumeHeaderLengthOffset, 2)) return std::nullopt;
  return length;
}

std::optional<FirmwareFileLocation> FindFirmwareFile(std::span<const uint8_t> data, size_t start, size_t length,
                                                     const base::Guid& file) {
  if (start > data.size()) return std::nullopt;
  const size_t end = start + std::min(length, data.size() - start);
  const auto range = data.first(end);
  size_t i = start;
  while (i < end && end - i > kVolumeScanMinimum) {
    // Most offsets fail on the signature's first byte; test it here, without a call.
    if (range[i + kVolumeSignatureOffset] != static_cast<uint8_t>(kVolumeSignature[0])) {
      i += kVolumeScanStep;
      continue;
    }
    const auto volumeLength = FirmwareVolumeLengthAt(range, i);
    if (!volumeLength || !IsFileSystemGuid(*base::ReadGuidAt(range, i + kVolumeFileSystemOffset))) {
      i += kVolumeScanStep;
      continue;
    }
    const size_t volumeEnd = i + static_cast<size_t>(*volumeLength);
    if (auto found = FindFileInVolume(range, i, volumeEnd, file)) return found;
    i = volumeEnd;
  }
  return std::nullopt;
}

}  // namespace firmware
