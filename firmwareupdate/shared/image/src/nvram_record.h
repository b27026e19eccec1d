// One record of an NVRAM store (layout in firmware/image/nvram_store.h), read with every bound
// checked against the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "firmware/image/guid.h"

namespace firmware::nvram {

inline constexpr uint8_t kAttributeRuntime = 0x01;
inline constexpr uint8_t kAttributeAsciiName = 0x02;
inline constexpr uint8_t kAttributeGuidInRecord = 0x04;
inline constexpr uint8_t kAttributeDataOnly = 0x08;
inline constexpr uint8_t kAttributeExtendedHeader = 0x10;
inline constexpr uint8_t kAttributeAuthenticatedWrite = 0x20;
inline constexpr uint8_t kAttributeTimeBasedAuthenticatedWrite = 0x40;
inline constexpr uint8_t kAttributeValid = 0x80;
inline constexpr uint8_t kAttributeFreeSpace = 0xFF;
inline constexpr uint32_t kNoNextVersion = 0xFFFFFF;

struct Record {
  size_t offset = 0;  // from the store start
  uint16_t size = 0;
  uint32_t next = kNoNextVersion;
  uint8_t attributes = 0;

  bool IsValid() const { return (attributes & kAttributeValid) != 0; }
  bool IsDataOnly() const { return (attributes & kAttributeDataOnly) != 0; }
  bool HasExtendedHeader() const { return (attributes & kAttributeExtendedHeader) != 0; }
};

// The record whose size field at `offset` lets a walk go on (11..0xFFFE, inside the store);
// nullopt where the walk stops. Signature, link and checksum are not checked.
std::optional<Record> ReadRecordFrame(std::span<const uint8_t> store, size_t offset);

// A record that passes every soundness rule: signature, size, next-version link, attribute byte
// not free space, and for a valid record whose extended header flags one, the checksum.
std::optional<Record> ReadSoundRecord(std::span<const uint8_t> store, size_t offset);

// Size of the extended header in the record's last two bytes; nullopt when it does not fit the
// record behind a 10-byte header or cannot hold its own flags and size.
std::optional<uint16_t> ExtendedHeaderSize(std::span<const uint8_t> store, const Record& record);

// The name of a record that is not data only: where it starts, its length in characters and in
// bytes with the terminator, and how it is coded.
struct RecordName {
  size_t offset = 0;  // from the store start
  size_t characters = 0;
  size_t bytes = 0;
  bool ascii = false;

  char16_t At(std::span<const uint8_t> store, size_t index) const;
};
std::optional<RecordName> ReadRecordName(std::span<const uint8_t> store, const Record& record);

// The vendor GUID of a record that is not data only: inline, or from its GUID slot.
std::optional<base::Guid> ReadRecordGuid(std::span<const uint8_t> store, const Record& record);

}  // namespace firmware::nvram
