#include "base/byte_reader.h"

namespace base {

bool ByteReader::Fits(size_t count) {
  if (!ok_ || count > data_.size() - offset_) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t ByteReader::U8() {
  if (!Fits(1)) return 0;
  return data_[offset_++];
}

uint16_t ByteReader::U16() {
  if (!Fits(2)) return 0;
  const uint16_t v = static_cast<uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
  offset_ += 2;
  return v;
}

uint32_t ByteReader::U24() {
  if (!Fits(3)) return 0;
  const uint32_t v = data_[offset_] | (data_[offset_ + 1] << 8) | (static_cast<uint32_t>(data_[offset_ + 2]) << 16);
  offset_ += 3;
  return v;
}

uint32_t ByteReader::U32() {
  if (!Fits(4)) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[offset_ + static_cast<size_t>(i)];
  offset_ += 4;
  return v;
}

uint64_t ByteReader::U64() {
  if (!Fits(8)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | data_[offset_ + static_cast<size_t>(i)];
  offset_ += 8;
  return v;
}

std::span<const uint8_t> ByteReader::Bytes(size_t count) {
  if (!Fits(count)) return {};
  auto out = data_.subspan(offset_, count);
  offset_ += count;
  return out;
}

void ByteReader::Skip(size_t count) {
  if (Fits(count)) offset_ += count;
}

void ByteReader::Seek(size_t offset) {
  if (!ok_ || offset > data_.size()) {
    ok_ = false;
    return;
  }
  offset_ = offset;
}

std::optional<uint16_t> ReadU16At(std::span<const uint8_t> data, size_t offset) {
  if (offset > data.size()) return std::nullopt;
  ByteReader r(data.subspan(offset));
  const auto v = r.U16();
  return r.ok() ? std::optional<uint16_t>(v) : std::nullopt;
}

std::optional<uint32_t> ReadU32At(std::span<const uint8_t> data, size_t offset) {
  if (offset > data.size()) return std::nullopt;
  ByteReader r(data.subspan(offset));
  const auto v = r.U32();
  return r.ok() ? std::optional<uint32_t>(v) : std::nullopt;
}

std::optional<uint64_t> ReadU64At(std::span<const uint8_t> data, size_t offset) {
  if (offset > data.size()) return std::nullopt;
  ByteReader r(data.subspan(offset));
  const auto v = r.U64();
  return r.ok() ? std::optional<uint64_t>(v) : std::nullopt;
}

void ByteWriter::U8(uint8_t v) { out_.push_back(v); }

void ByteWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U24(uint32_t v) {
  for (int i = 0; i < 3; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::Fill(uint8_t value, size_t count) { out_.insert(out_.end(), count, value); }

bool ByteWriter::PatchU32(size_t offset, uint32_t v) {
  if (offset > out_.size() || 4 > out_.size() - offset) return false;
  for (size_t i = 0; i < 4; ++i) out_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

bool ByteWriter::PatchU16(size_t offset, uint16_t v) {
  if (offset > out_.size() || 2 > out_.size() - offset) return false;
  out_[offset] = static_cast<uint8_t>(v);
  out_[offset + 1] = static_cast<uint8_t>(v >> 8);
  return true;
}

}  // namespace base
