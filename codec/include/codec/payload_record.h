// Compressed payload record, as the program stores its large RT_RCDATA resources:
//   offset 0  u32  CRC-32/BZIP2 of the expanded data
//   offset 4  u32  size of the expanded data in bytes
//   offset 8  ...  the data in the LZNT1 format
// All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

inline constexpr size_t kRecordHeaderSize = 8;

// Empty when the data does not fit the 32-bit size field.
std::vector<uint8_t> BuildPayloadRecord(std::span<const uint8_t> data);

enum class RecordError {
  kNone,
  kTooSmall,        // shorter than the header
  kBadStream,       // the LZNT1 stream is malformed
  kSizeMismatch,    // the stream expands to another size than the header's
  kBadCrc,
};

// Expands a record and checks it the way the program does when it loads one.
RecordError ExpandPayloadRecord(std::span<const uint8_t> record, std::vector<uint8_t>& data);

const char* DescribeRecordError(RecordError error);

}  // namespace codec
