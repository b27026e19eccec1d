/*
 * Reads single records of an NVRAM store. A record has "NVAR" at 0, a 16-bit size at 4, a 24-bit
 * next-version link at 6, attributes at 9, and a GUID slot byte or inline GUID at 10. Its name
 * starts at 11, or at 26 when the GUID is inline. ReadRecordFrame checks only the size, which is
 * enough for a walk to step over any record. ReadSoundRecord adds the signature, link, free-space
 * and checksum checks. The name and GUID readers refuse data-only records.
 */
#include "nvram_record.h"

#include "base/byte_reader.h"
#include "image_bytes.h"

namespace firmware::nvram {

namespace {

constexpr std::string_view kSignature = "NVAR";
constexpr size_t kSizeOffset = 4;
constexpr size_t kNextOffset = 6;
constexpr size_t kAttributesOffset = 9;
constexpr size_t kGuidOffset = 10;
constexpr size_t kDataOnlyHeaderLength = 10;
constexpr size_t kSlotNameOffset = 11;
constexpr size_t kInlineGuidNameOffset = 26;
constexpr uint16_t kMinimumRecordSize = 11;
constexpr uint16_t kMaximumRecordSize = 0xFFFE;
constexpr size_t kGuidSlotSize = 16;
constexpr uint16_t kMinimumExtendedHeaderSize = 3;  // flags byte and the size word
constexpr uint8_t kExtendedFlagChecksum = 0x01;

// Size bytes, attribute byte, and everything from offset 10 to the end of the record.
bool ChecksumHolds(std::span<const uint8_t> store, const Record& record) {
  const auto bytes = store.subspan(record.offset, record.size);
  // The signature and next link are left out of the sum. The three header bytes plus the
  // modulo-256 sum of bytes 10 onward must come to zero modulo 256.
  const unsigned sum = bytes[kSizeOffset] + bytes[kSizeOffset + 1] + bytes[kAttributesOffset] +
                       detail::Sum8(bytes.subspan(kGuidOffset));
  return static_cast<uint8_t>(sum) == 0;
}

}  // namespace

std::optional<Record> ReadRecordFrame(std::span<const uint8_t> store, size_t offset) {
  const auto size = base::ReadU16At(store, offset + kSizeOffset);
  // The read of the size word already fails when offset is past the store. A size below 11 could
  // not hold the attribute byte and would stall a walk.
  if (!size || offset > store.size() || *size < kMinimumRecordSize || *size > kMaximumRecordSize ||
      !detail::Fits(store, offset, *size)) {
    return std::nullopt;
  }
  Record record;
  record.offset = offset;
  record.size = *size;
  base::ByteReader reader(store.subspan(offset + kNextOffset, 4));
  // The link is relative to the record's own offset, and 0xFFFFFF means there is no later version.
  record.next = reader.U24();
  record.attributes = reader.U8();
  return record;
}

std::optional<uint16_t> ExtendedHeaderSize(std::span<const uint8_t> store, const Record& record) {
  const auto size = base::ReadU16At(store, record.offset + record.size - 2u);
  // The size must hold at least its flags byte and size word, and it must fit behind the 10-byte
  // header.
  if (!size || *size < kMinimumExtendedHeaderSize || *size > record.size - kDataOnlyHeaderLength) return std::nullopt;
  return size;
}

std::optional<Record> ReadSoundRecord(std::span<const uint8_t> store, size_t offset) {
  const auto record = ReadRecordFrame(store, offset);
  if (!record || !detail::MatchesAt(store, offset, kSignature) || record->attributes == kAttributeFreeSpace) {
    return std::nullopt;
  }
  // A link must reach past the record and stay inside the store. For example, with offset 0x100,
  // size 0x40 and a 0x1000-byte store, links 0x40 to 0xEFF pass.
  if (record->next != kNoNextVersion && (record->next < record->size || record->next >= store.size() - offset)) {
    return std::nullopt;
  }
  if (record->IsValid() && record->HasExtendedHeader()) {
    const auto extendedSize = ExtendedHeaderSize(store, *record);
    if (!extendedSize) return std::nullopt;
    // The flags byte is the first byte of the extended header, counted back from the record's end.
    const uint8_t flags = store[offset + record->size - *extendedSize];
    if ((flags & kExtendedFlagChecksum) && !ChecksumHolds(store, *record)) return std::nullopt;
  }
  return record;
}

char16_t RecordName::At(std::span<const uint8_t> store, size_t index) const {
  if (ascii) return store[offset + index];
  // Non-ASCII names take two bytes per character, read as one 16-bit word.
  return *base::ReadU16At(store, offset + 2 * index);
}

std::optional<RecordName> ReadRecordName(std::span<const uint8_t> store, const Record& record) {
  if (record.IsDataOnly()) return std::nullopt;
  RecordName name;
  name.ascii = (record.attributes & kAttributeAsciiName) != 0;
  const size_t start = (record.attributes & kAttributeGuidInRecord) ? kInlineGuidNameOffset : kSlotNameOffset;
  // A record too short to reach its name start has no name.
  if (start >= record.size) return std::nullopt;
  name.offset = record.offset + start;
  const auto bytes = store.subspan(name.offset, record.size - start);
  const size_t unit = name.ascii ? 1 : 2;
  // The loop stops once fewer bytes than one unit remain, so a lone trailing byte is never read as
  // half a character. For example, an ASCII "AB" and its terminator give 2 characters and 3 bytes.
  for (size_t i = 0; bytes.size() - i >= unit; i += unit) {
    const bool terminator = name.ascii ? bytes[i] == 0 : (bytes[i] == 0 && bytes[i + 1] == 0);
    if (terminator) {
      name.characters = i / unit;
      name.bytes = i + unit;
      return name;
    }
  }
  return std::nullopt;  // no terminator inside the record
}

std::optional<base::Guid> ReadRecordGuid(std::span<const uint8_t> store, const Record& record) {
  if (record.IsDataOnly()) return std::nullopt;
  if (record.attributes & kAttributeGuidInRecord) {
    // A size of 26 or more puts the whole inline GUID, bytes 10 to 25, inside the record.
    if (record.size < kInlineGuidNameOffset) return std::nullopt;
    return base::ReadGuidAt(store, record.offset + kGuidOffset);
  }
  const size_t slot = store[record.offset + kGuidOffset];
  // The slot byte counts 16-byte GUIDs back from the store end. For example, slot 0 is the last 16
  // bytes and slot 2 starts at size - 48.
  const size_t fromEnd = (slot + 1) * kGuidSlotSize;
  if (fromEnd > store.size()) return std::nullopt;
  return base::ReadGuidAt(store, store.size() - fromEnd);
}

}  // namespace firmware::nvram
