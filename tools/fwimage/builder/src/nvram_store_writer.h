// Writes an NVRAM variable store in the AMI record format:
//   records from offset 0, free space (0xFF), GUID slots at the end (slot 0 in the last 16 bytes,
//   slot i 16 x i bytes before it).
// Record: [0] "NVAR", [4] uint16 size, [6] 24-bit offset of the next version relative to the
//   record (0xFFFFFF: none), [9] attributes; then the GUID slot index (1 byte) or, with 0x04, the
//   GUID; the NUL-terminated name (ASCII with 0x02, else UTF-16); the data; with 0x10 an extended
//   header closes the record: [flags][checksum when flags bit 0][extra bytes][uint16 its size].
// A data-only follow-up (0x08) has the 10-byte header, the data and the same extended header.
// The checksum byte makes the size bytes, the attribute byte and bytes 10.. of the record sum to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text_values.h"

namespace fwimage::detail {

inline constexpr uint8_t kNvarRuntime = 0x01;
inline constexpr uint8_t kNvarAsciiName = 0x02;
inline constexpr uint8_t kNvarGuidInRecord = 0x04;
inline constexpr uint8_t kNvarDataOnly = 0x08;
inline constexpr uint8_t kNvarExtendedHeader = 0x10;
inline constexpr uint8_t kNvarHardwareErrorRecord = 0x20;
inline constexpr uint8_t kNvarAuthenticatedWrite = 0x40;
inline constexpr uint8_t kNvarValid = 0x80;

inline constexpr uint8_t kNvarExtendedChecksum = 0x01;

struct NvramExtendedHeader {
  uint8_t flags = 0;  // bit 0 (checksum) decides whether a checksum byte follows
  std::vector<uint8_t> extra;
};

struct NvramVariableLayout {
  std::string what;        // for messages: the description path of the variable
  std::u16string name;
  bool asciiName = true;
  base::Guid vendor{};
  bool guidInRecord = false;
  uint8_t accessBits = 0;  // kNvarRuntime, kNvarHardwareErrorRecord, kNvarAuthenticatedWrite
  bool valid = true;
  std::optional<NvramExtendedHeader> extended;
  std::vector<uint8_t> data;
  std::vector<std::vector<uint8_t>> updates;  // data-only follow-ups, the last one current
};

struct NvramStoreLayout {
  std::string what;
  std::vector<NvramVariableLayout> variables;
  std::vector<base::Guid> guidSlots;  // first slots, in this order; missing vendors are added
  std::optional<size_t> size;        // the whole store; default: everything plus `freeSpace`
  size_t freeSpace = 16;
};

// Throws BuildFailure when a record or the store does not fit.
std::vector<uint8_t> WriteNvramStore(const NvramStoreLayout& layout);

}  // namespace fwimage::detail
