/*
 * Lays out a BIOS Guard container: a header holding the text, an optional signed-block record, one
 * record per piece of the ROM, and optionally an end record followed by 0xFF padding up to a
 * requested size. Each record has a 48-byte header, then code-like script bytes, the data and a
 * random signature block. Both fillers take seeds from the context in turn, so the number of
 * records decides how many seeds are used.
 */
#include "bios_guard_writer.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "build_failure.h"

namespace fwimage::detail {
namespace {

constexpr size_t kRecordHeaderSize = 48;
constexpr size_t kSignatureSize = 524;
constexpr uint32_t kEndOfRecords = 0xFFFFFFFF;
constexpr std::string_view kSpsbMarker = "/SPSB";
constexpr uint64_t kMaxContainerSize = 0x10000000;

// The platform id is cut to 16 bytes or padded with zeros. The zero at [24] and the 12 zero bytes
// at [36] fill out the 48-byte header.
void AppendRecord(std::vector<uint8_t>& out, const BiosGuardLayout& layout, uint32_t index, uint32_t romOffset,
                  std::span<const uint8_t> data, BuildContext& context) {
  base::ByteWriter writer(out);
  writer.U32(index);
  std::vector<uint8_t> platform(16, 0);
  std::copy_n(layout.platformId.begin(), std::min<size_t>(16, layout.platformId.size()), platform.begin());
  writer.Bytes(platform);
  writer.U32(romOffset);
  writer.U32(0);
  writer.U32(static_cast<uint32_t>(layout.scriptSize));
  writer.U32(static_cast<uint32_t>(data.size()));
  writer.Fill(0, 12);
  // Each record takes two seeds, first for the script and then for the signature. Swapping them
  // would change the filler of every later record and image.
  AppendPattern(out, Pattern::kCode, layout.scriptSize, context.seeds.Next());
  writer.Bytes(data);
  AppendPattern(out, Pattern::kRandom, kSignatureSize, context.seeds.Next());
}

}  // namespace

std::vector<uint8_t> WriteBiosGuardContainer(const BiosGuardLayout& layout, std::span<const uint8_t> rom,
                                             BuildContext& context) {
  // Ceiling division: a 0x25000-byte ROM in 0x10000 pieces gives 3 records, or 4 with a signed
  // block. pieceSize must not be 0, and ReadBiosGuard rejects 0.
  const uint64_t records = (rom.size() + layout.pieceSize - 1) / layout.pieceSize + (layout.spsbData ? 1 : 0);
  const uint64_t estimate = rom.size() + records * (kRecordHeaderSize + layout.scriptSize + kSignatureSize);
  // This check runs before any byte is written, so tiny pieces over a large ROM fail without
  // building the output.
  if (estimate > kMaxContainerSize) {
    throw BuildFailure(layout.what + ": " + std::to_string(records) + " records would make a container of more than " +
                       Hex(kMaxContainerSize) + " bytes");
  }
  std::string text = layout.headerText;
  if (layout.spsbData) text += std::string(text.empty() ? "" : " ") + std::string(kSpsbMarker);
  std::vector<uint8_t> out;
  base::ByteWriter writer(out);
  writer.U32(static_cast<uint32_t>(17 + text.size()));
  writer.U32(1);
  writer.Bytes(std::vector<uint8_t>{'_', 'A', 'M', 'I', 'P', 'F', 'A', 'T'});
  writer.U8(0);
  writer.Bytes(std::vector<uint8_t>(text.begin(), text.end()));

  uint32_t index = 0;
  // The signed block takes index 0 and ROM offset 0, so the ROM pieces are numbered from 1.
  if (layout.spsbData) AppendRecord(out, layout, index++, 0, *layout.spsbData, context);
  for (size_t offset = 0; offset < rom.size(); offset += layout.pieceSize) {
    // The last piece can be shorter: for 0x25000 bytes the third piece holds 0x5000.
    const size_t piece = std::min(layout.pieceSize, rom.size() - offset);
    AppendRecord(out, layout, index++, static_cast<uint32_t>(offset), rom.subspan(offset, piece), context);
  }
  if (layout.endRecord) {
    const size_t end = out.size();
    writer.Fill(0, kRecordHeaderSize);
    // The end record is an all-zero header with only [28] set. The patch offset counts from the
    // start of that record.
    writer.PatchU32(end + 28, kEndOfRecords);
  }
  if (layout.size) {
    // Without an end record the size must equal the records exactly, because padding may only
    // follow an end record.
    if (!layout.endRecord && *layout.size != out.size()) {
      throw BuildFailure(layout.what + "/size: " + Hex(*layout.size) + " differs from the records' " + Hex(out.size()) +
                         " bytes, and only an end record can be followed by padding");
    }
    if (*layout.size < out.size()) {
      throw BuildFailure(layout.what + "/size: " + Hex(*layout.size) + " is too small for the header and records (" +
                         Hex(out.size()) + " bytes)");
    }
    writer.Fill(0xFF, *layout.size - out.size());
  }
  return out;
}

}  // namespace fwimage::detail
