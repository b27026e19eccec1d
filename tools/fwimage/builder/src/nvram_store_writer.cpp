/*
 * Turns an NVRAM store layout into the bytes of a store. GuidSlots fixes the GUID slot table
 * first, so that each variable without an in-record GUID gets its one-byte slot index. FirstRecord
 * and FollowUpRecord build the records, and SealRecord fills in each record's size and optional
 * checksum. WriteNvramStore packs the records from offset 0, then patches each record's 24-bit
 * next-version offset. It fills the rest with 0xFF and writes the slots backwards from the store's
 * end.
 */
#include "nvram_store_writer.h"

#include <algorithm>

#include "build_failure.h"

namespace fwimage::detail {
namespace {

// 10 = "NVAR" (4) + size (2) + next-version offset (3) + attributes (1). A follow-up with empty
// data and no extended header would be exactly 10 bytes, which the 11-byte minimum rejects.
constexpr size_t kRecordHeaderSize = 10;
constexpr size_t kMinRecordSize = 11;
constexpr size_t kMaxRecordSize = 0xFFFE;
// Marks a record with no next version, so a real relative offset must stay below it.
constexpr uint32_t kNoNextVersion = 0xFFFFFF;
constexpr size_t kGuidSlotSize = 16;
// A slot index is stored in one byte, which caps the table at 256 entries.
constexpr size_t kMaxGuidSlots = 256;

size_t ExtendedHeaderSize(const NvramExtendedHeader& header) {
  // Counts the flags byte, the optional checksum byte, the extra bytes and the 2-byte size field
  // itself. For example, the checksum flag with 3 extra bytes gives 1 + 1 + 3 + 2 = 7.
  return 1 + ((header.flags & kNvarExtendedChecksum) != 0 ? 1 : 0) + header.extra.size() + 2;
}

// One record without its next-version offset (patched once every record has its place).
struct Record {
  std::vector<uint8_t> bytes;
  std::optional<size_t> next;  // index of the record that holds the next version
};

// ASCII names take one byte per character and end in one zero byte. Other names are UTF-16
// little-endian and end in two zero bytes: "Ab" becomes 41 00 62 00 00 00. An embedded NUL is
// rejected because it would end the name early.
std::vector<uint8_t> EncodeName(const NvramVariableLayout& variable) {
  std::vector<uint8_t> name;
  for (const char16_t c : variable.name) {
    if (variable.asciiName) {
      if (c == 0 || c > 0x7F) throw BuildFailure(variable.what + "/name: an ASCII name holds only characters 1 to 0x7F");
      name.push_back(static_cast<uint8_t>(c));
    } else {
      if (c == 0) throw BuildFailure(variable.what + "/name: a name cannot hold NUL");
      name.push_back(static_cast<uint8_t>(c));
      name.push_back(static_cast<uint8_t>(c >> 8));
    }
  }
  name.insert(name.end(), variable.asciiName ? 1 : 2, 0);
  return name;
}

// The size field closes the record, so the header starts at the record end minus that size.
// SealRecord uses this to find the checksum byte.
void AppendExtendedHeader(std::vector<uint8_t>& record, const NvramExtendedHeader& header) {
  record.push_back(header.flags);
  if ((header.flags & kNvarExtendedChecksum) != 0) record.push_back(0);  // set by SealRecord
  record.insert(record.end(), header.extra.begin(), header.extra.end());
  const size_t size = ExtendedHeaderSize(header);
  record.push_back(static_cast<uint8_t>(size));
  record.push_back(static_cast<uint8_t>(size >> 8));
}

// Fills in the size, and the checksum byte (the second byte of the extended header) when the
// header asks for one.
void SealRecord(std::vector<uint8_t>& record, const NvramVariableLayout& variable, const std::string& what) {
  // Checked before the size is stored in two bytes; 0xFFFF is excluded as well.
  if (record.size() < kMinRecordSize || record.size() > kMaxRecordSize) {
    throw BuildFailure(what + ": a record of " + Hex(record.size()) + " bytes is outside 0xB..0xFFFE");
  }
  record[4] = static_cast<uint8_t>(record.size());
  record[5] = static_cast<uint8_t>(record.size() >> 8);
  if (!variable.extended || (variable.extended->flags & kNvarExtendedChecksum) == 0) return;
  // The extended header starts at size minus its length, and the checksum follows the flags byte.
  // For example, a 0x20-byte record with a 7-byte header has its checksum at 0x1A.
  const size_t checksumAt = record.size() - ExtendedHeaderSize(*variable.extended) + 1;
  // The sum skips the signature and the next-version bytes 6..8. WriteNvramStore patches those
  // later, so linking never spoils the checksum. The checksum byte is still the 0 placeholder here
  // and adds nothing.
  uint8_t sum = static_cast<uint8_t>(record[4] + record[5] + record[9]);
  for (size_t i = kRecordHeaderSize; i < record.size(); ++i) sum = static_cast<uint8_t>(sum + record[i]);
  // Makes the covered bytes sum to 0 modulo 256. A sum of 0x37 gives 0xC9, and a sum of 0 gives
  // 0x100, which truncates to 0.
  record[checksumAt] = static_cast<uint8_t>(0x100 - sum);
}

std::vector<uint8_t> StartRecord(uint8_t attributes) {
  // The size stays 0 until SealRecord. Next-version 0xFFFFFF means none until WriteNvramStore
  // links the record.
  std::vector<uint8_t> record = {'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, attributes};
  return record;
}

// Bits shared by first and follow-up records. The name and GUID bits are added only in
// FirstRecord, since a follow-up carries neither.
uint8_t CommonAttributes(const NvramVariableLayout& variable) {
  uint8_t attributes = variable.accessBits;
  if (variable.valid) attributes |= kNvarValid;
  if (variable.extended) attributes |= kNvarExtendedHeader;
  return attributes;
}

std::vector<uint8_t> FirstRecord(const NvramVariableLayout& variable, size_t slot) {
  uint8_t attributes = CommonAttributes(variable);
  if (variable.asciiName) attributes |= kNvarAsciiName;
  if (variable.guidInRecord) attributes |= kNvarGuidInRecord;
  std::vector<uint8_t> record = StartRecord(attributes);
  if (variable.guidInRecord) {
    record.insert(record.end(), variable.vendor.begin(), variable.vendor.end());
  } else {
    // The index comes from GuidSlots' table, which holds at most 256 entries, so it fits one byte.
    record.push_back(static_cast<uint8_t>(slot));
  }
  const std::vector<uint8_t> name = EncodeName(variable);
  record.insert(record.end(), name.begin(), name.end());
  record.insert(record.end(), variable.data.begin(), variable.data.end());
  if (variable.extended) AppendExtendedHeader(record, *variable.extended);
  SealRecord(record, variable, variable.what);
  return record;
}

std::vector<uint8_t> FollowUpRecord(const NvramVariableLayout& variable, size_t index) {
  std::vector<uint8_t> record = StartRecord(static_cast<uint8_t>(CommonAttributes(variable) | kNvarDataOnly));
  // `index` must be below updates.size(); the message path names the same update.
  record.insert(record.end(), variable.updates[index].begin(), variable.updates[index].end());
  if (variable.extended) AppendExtendedHeader(record, *variable.extended);
  SealRecord(record, variable, variable.what + "/updates/" + std::to_string(index));
  return record;
}

std::vector<base::Guid> GuidSlots(const NvramStoreLayout& layout) {
  // The layout's own slots come first in their order. Each vendor not yet present is then appended
  // once, so variables with the same vendor share one slot.
  std::vector<base::Guid> slots = layout.guidSlots;
  for (const NvramVariableLayout& variable : layout.variables) {
    if (!variable.guidInRecord && std::find(slots.begin(), slots.end(), variable.vendor) == slots.end()) {
      slots.push_back(variable.vendor);
    }
  }
  if (slots.size() > kMaxGuidSlots) throw BuildFailure(layout.what + ": more than 256 GUID slots");
  return slots;
}

}  // namespace

std::vector<uint8_t> WriteNvramStore(const NvramStoreLayout& layout) {
  const std::vector<base::Guid> slots = GuidSlots(layout);
  // First versions in description order, then the follow-ups, so that every link points forward.
  std::vector<Record> records;
  std::vector<std::vector<size_t>> followUps(layout.variables.size());
  for (const NvramVariableLayout& variable : layout.variables) {
    // An in-record GUID needs no slot, so its index 0 is never written.
    const size_t slot = variable.guidInRecord
                            ? 0
                            : static_cast<size_t>(std::find(slots.begin(), slots.end(), variable.vendor) - slots.begin());
    records.push_back({FirstRecord(variable, slot), std::nullopt});
  }
  // Chains each variable's versions. With variable 0 having two updates and variable 1 one,
  // records 0 and 1 are first versions, 2 and 3 are updates of variable 0, and 4 updates variable
  // 1. The links are 0→2, 2→3 and 1→4.
  for (size_t v = 0; v < layout.variables.size(); ++v) {
    size_t previous = v;
    for (size_t u = 0; u < layout.variables[v].updates.size(); ++u) {
      // `previous` starts at v because first versions occupy indices 0..n-1 in description order.
      records[previous].next = records.size();
      previous = records.size();
      records.push_back({FollowUpRecord(layout.variables[v], u), std::nullopt});
    }
  }

  // Records are packed back to back from 0 with no padding between them.
  std::vector<size_t> offsets;
  size_t used = 0;
  for (const Record& record : records) {
    offsets.push_back(used);
    used += record.bytes.size();
  }
  const size_t guidBytes = slots.size() * kGuidSlotSize;
  // The default leaves `freeSpace` bytes between the records and the slots. An explicit size may
  // leave no free space, but it must hold the records and all slots.
  const size_t size = layout.size.value_or(used + layout.freeSpace + guidBytes);
  if (size < used + guidBytes) {
    throw BuildFailure(layout.what + "/size: " + Hex(size) + " is too small for the records (" + Hex(used) +
                       " bytes) and the GUID slots (" + Hex(guidBytes) + " bytes)");
  }

  // 0xFF fills the free space, and any next-version bytes left unpatched keep meaning none.
  std::vector<uint8_t> store(size, 0xFF);
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<uint8_t> bytes = records[i].bytes;
    if (records[i].next) {
      // Never negative, because every follow-up lies after the record that links to it.
      const size_t relative = offsets[*records[i].next] - offsets[i];
      // Equal to 0xFFFFFF would read as "no next version", so that value is rejected too.
      if (relative >= kNoNextVersion) throw BuildFailure(layout.what + ": a next-version offset exceeds 24 bits");
      bytes[6] = static_cast<uint8_t>(relative);
      bytes[7] = static_cast<uint8_t>(relative >> 8);
      bytes[8] = static_cast<uint8_t>(relative >> 16);
    }
    std::copy(bytes.begin(), bytes.end(), store.begin() + static_cast<ptrdiff_t>(offsets[i]));
  }
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    // Slot s occupies the 16 bytes ending s×16 bytes before the store end. In a 0x1000-byte store,
    // slot 1 sits at 0xFE0..0xFEF.
    std::copy(slots[slot].begin(), slots[slot].end(), store.end() - static_cast<ptrdiff_t>((slot + 1) * kGuidSlotSize));
  }
  return store;
}

}  // namespace fwimage::detail
