// Bounds-checked little-endian reading and writing. Every wire layout is decoded through these;
// nothing casts a pointer onto a packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace base {

// Reads with a sticky error: a read that does not fit consumes nothing, returns 0 (or an empty
// span) and marks the reader failed; later reads fail too. Check ok() once after a run of reads.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U24();
  uint32_t U32();
  uint64_t U64();
  std::span<const uint8_t> Bytes(size_t count);
  void Skip(size_t count);
  // Moves to an absolute offset (at most size()).
  void Seek(size_t offset);

  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return ok_ ? data_.size() - offset_ : 0; }

 private:
  bool Fits(size_t count);

  std::span<const uint8_t> data_;
  size_t offset_ = 0;
  bool ok_ = true;
};

// Single reads at an offset; nullopt when the value does not fit.
std::optional<uint16_t> ReadU16At(std::span<const uint8_t> data, size_t offset);
std::optional<uint32_t> ReadU32At(std::span<const uint8_t> data, size_t offset);
std::optional<uint64_t> ReadU64At(std::span<const uint8_t> data, size_t offset);

// Appends little-endian values to a growing buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint8_t v);
  void U16(uint16_t v);
  void U24(uint32_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void Bytes(std::span<const uint8_t> bytes);
  void Fill(uint8_t value, size_t count);
  // Overwrites at an earlier offset (for lengths and checksums known only later); false if it
  // does not fit inside what was written.
  bool PatchU32(size_t offset, uint32_t v);
  bool PatchU16(size_t offset, uint16_t v);

  size_t size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace base
