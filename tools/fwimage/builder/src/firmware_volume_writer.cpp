/*
 * Lays out one firmware volume in a single buffer: the 72-byte header with its 16-bit checksum,
 * then each file at the next 8-byte boundary with its header checksum, then 0xFF up to the volume
 * size. FirmwareVolumeContentSize and WriteFirmwareVolume both use FileSize and the same alignment
 * rule, so the size checked before writing equals the bytes the files take.
 */
#include "firmware_volume_writer.h"

#include "base/byte_reader.h"
#include "build_failure.h"

namespace fwimage::detail {
namespace {

constexpr size_t kFileHeaderSize = 24;
constexpr size_t kLargeFileHeaderSize = 28;
constexpr size_t kMaxSmallFileSize = 0xFFFFFF;
constexpr uint8_t kLargeFileAttribute = 0x01;
constexpr uint8_t kNoFileChecksum = 0xAA;
constexpr uint8_t kFileStateValid = 0xF8;  // header and data valid, with erase polarity 1
constexpr uint32_t kVolumeAttributes = 0x0004FEFF;
constexpr size_t kBlockSize = 0x1000;

// The test adds the 24-byte header even for a large file; for example 0xFFFFF0 data bytes give
// 0x1000008, above 0xFFFFFF, so the file takes the 28-byte header.
bool IsLarge(const FirmwareFileLayout& file) { return file.large || file.data.size() + kFileHeaderSize > kMaxSmallFileSize; }

size_t FileSize(const FirmwareFileLayout& file) {
  return file.data.size() + (IsLarge(file) ? kLargeFileHeaderSize : kFileHeaderSize);
}

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

void AppendFile(std::vector<uint8_t>& volume, const FirmwareFileLayout& file) {
  const size_t start = volume.size();
  const bool large = IsLarge(file);
  const size_t size = FileSize(file);
  base::ByteWriter writer(volume);
  writer.Bytes(file.guid);
  writer.U8(0);  // header checksum, below
  writer.U8(kNoFileChecksum);
  writer.U8(file.type);
  writer.U8(large ? kLargeFileAttribute : 0);
  // A large file leaves the 24-bit size 0 and carries its real size in the uint32 at [24].
  writer.U24(large ? 0 : static_cast<uint32_t>(size));
  writer.U8(kFileStateValid);
  if (large) writer.U32(static_cast<uint32_t>(size));
  uint8_t sum = 0;
  // The sum covers every header byte written so far, with the checksum byte still 0.
  for (size_t i = start; i < volume.size(); ++i) sum = static_cast<uint8_t>(sum + volume[i]);
  // The file checksum and state bytes are taken back out of the sum, since the header checksum
  // excludes them.
  sum = static_cast<uint8_t>(sum - kNoFileChecksum - kFileStateValid);
  // Stores the two's complement so the counted bytes sum to 0; a sum of 0 wraps to a stored 0.
  volume[start + 16] = static_cast<uint8_t>(0x100 - sum);
  writer.Bytes(file.data);
}

}  // namespace

size_t FirmwareVolumeContentSize(const FirmwareVolumeLayout& layout) {
  size_t used = kVolumeHeaderSize;
  // The header size is a multiple of 8, so the first file starts right after it and each later
  // file starts at the next 8-byte boundary.
  for (const FirmwareFileLayout& file : layout.files) used = AlignUp(used, 8) + FileSize(file);
  return used;
}

std::vector<uint8_t> WriteFirmwareVolume(const FirmwareVolumeLayout& layout) {
  const size_t content = FirmwareVolumeContentSize(layout);
  // Without a given size, the content is rounded up to whole 4 KiB blocks; for example 0x1234
  // bytes give 0x2000.
  const size_t size = layout.size.value_or(AlignUp(content, kBlockSize));
  if (size < content) {
    throw BuildFailure(layout.what + "/size: " + Hex(size) + " is too small for the header and files (" +
                       Hex(content) + " bytes)");
  }
  if (size % 8 != 0) throw BuildFailure(layout.what + "/size: " + Hex(size) + " is not a multiple of 8");

  std::vector<uint8_t> volume;
  volume.reserve(size);
  base::ByteWriter writer(volume);
  writer.Fill(0, 16);
  writer.Bytes(layout.fileSystem);
  writer.U64(size);
  writer.Bytes(std::vector<uint8_t>{'_', 'F', 'V', 'H'});
  writer.U32(kVolumeAttributes);
  writer.U16(static_cast<uint16_t>(kVolumeHeaderSize));
  writer.U16(0);  // checksum, below
  writer.U16(0);
  writer.U8(0);
  writer.U8(2);
  // A size that is not a whole number of 4 KiB blocks is described as one block of the whole size;
  // for example 0x1008 gives (1, 0x1008).
  const bool wholeBlocks = size % kBlockSize == 0;
  writer.U32(static_cast<uint32_t>(wholeBlocks ? size / kBlockSize : 1));
  writer.U32(static_cast<uint32_t>(wholeBlocks ? kBlockSize : size));
  writer.U32(0);
  writer.U32(0);
  uint16_t sum = 0;
  // Adds the header as little-endian 16-bit words while the checksum field at [50] is still 0,
  // then patches in the value that brings the sum to 0.
  for (size_t i = 0; i < kVolumeHeaderSize; i += 2) sum = static_cast<uint16_t>(sum + volume[i] + (volume[i + 1] << 8));
  writer.PatchU16(50, static_cast<uint16_t>(0x10000 - sum));

  for (const FirmwareFileLayout& file : layout.files) {
    writer.Fill(0xFF, AlignUp(volume.size(), 8) - volume.size());
    AppendFile(volume, file);
  }
  // Cannot underflow, since the size was checked to be at least the content.
  writer.Fill(0xFF, size - volume.size());
  return volume;
}

}  // namespace fwimage::detail
