#include "codec/payload_record.h"

#include <limits>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"
#include "codec/lznt1.h"

namespace codec {

std::vector<uint8_t> BuildPayloadRecord(std::span<const uint8_t> data) {
  if (data.size() > std::numeric_limits<uint32_t>::max()) return {};
  const std::vector<uint8_t> stream = codec::Lznt1Compress(data);
  std::vector<uint8_t> record;
  record.reserve(kRecordHeaderSize + stream.size());
  base::ByteWriter writer(record);
  writer.U32(codec::ComputeCrc32Bzip2(data));
  writer.U32(static_cast<uint32_t>(data.size()));
  writer.Bytes(stream);
  return record;
}

RecordError ExpandPayloadRecord(std::span<const uint8_t> record, std::vector<uint8_t>& data) {
  base::ByteReader reader(record);
  const uint32_t crc = reader.U32();
  const uint32_t size = reader.U32();
  if (!reader.ok()) return RecordError::kTooSmall;
  data.assign(size, 0);
  uint32_t finalSize = 0;
  if (codec::Lznt1Decompress(data, reader.Bytes(reader.remaining()), finalSize) != codec::kStatusSuccess) {
    return RecordError::kBadStream;
  }
  if (finalSize != size) return RecordError::kSizeMismatch;
  if (codec::ComputeCrc32Bzip2(data) != crc) return RecordError::kBadCrc;
  return RecordError::kNone;
}

const char* DescribeRecordError(RecordError error) {
  switch (error) {
    case RecordError::kNone: return "no error";
    case RecordError::kTooSmall: return "shorter than the 8-byte header";
    case RecordError::kBadStream: return "the LZNT1 stream is malformed";
    case RecordError::kSizeMismatch: return "the stream expands to another size than the header says";
    case RecordError::kBadCrc: return "the CRC of the expanded data does not match the header";
  }
  return "unknown error";
}

}  // namespace codec
