#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/byte_reader.h"
#include "codec/lznt1.h"
#include "lznt1_format.h"

// Chunk framing goes through base::ByteReader. The tokens of a chunk body are decoded with raw
// pointers and explicit bounds: they are the hot loop of loading a 21 MiB image, and every
// pointer step below is checked against the ends of the body and of the output.

namespace codec {
namespace {

using lznt1::kMinMatch;

// The fast path reads a whole flag group without looking and copies in 8-byte blocks that may
// run up to 7 bytes past a literal run or a match. It runs only while the chunk body and the
// output both have this much room left, so that the blocks stay inside both buffers and every
// byte written past the current token is written again by the tokens that must follow it.
constexpr ptrdiff_t kSlack = 32;

// Flag bits of the current group sit below a sentinel bit; this value means none is left.
constexpr unsigned kGroupDone = 1;
constexpr unsigned kSentinel = 0x100;

struct Reference {
  size_t displacement;
  size_t length;
};

// Where a reference token splits into displacement and length. Positions only grow inside a
// chunk, so the split is moved along instead of computed for every token: that keeps it off the
// chain of dependent steps from one token to the next.
class Split {
 public:
  Reference Decode(const uint8_t* token, size_t position) {
    while (position > limit_) {
      --lengthBits_;
      limit_ = lengthBits_ == 4 ? std::numeric_limits<size_t>::max() : limit_ * 2;
    }
    const unsigned value = unsigned{token[0]} | (unsigned{token[1]} << 8);
    return {size_t{value >> lengthBits_} + 1, size_t{value & ((1u << lengthBits_) - 1)} + kMinMatch};
  }

 private:
  unsigned lengthBits_ = 12;
  size_t limit_ = 16;  // the largest position that still uses lengthBits_
};

struct ChunkCursor {
  const uint8_t* src;
  const uint8_t* srcEnd;  // end of the chunk body
  uint8_t* chunkStart;
  uint8_t* dst;
  uint8_t* dstEnd;        // end of the caller's buffer: a chunk is not capped at 4096 (Wine)
  unsigned flags = kGroupDone;
  Split split;
};

// Requires `length` + kSlack bytes of room at `dst`. A displacement below the length repeats the
// last `displacement` bytes (displacement 1 is a fill).
void CopyMatchFast(uint8_t* dst, size_t displacement, size_t length) {
  const uint8_t* from = dst - displacement;
  if (displacement >= 8) {
    for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, from + i, 8);
  } else if (displacement == 1) {
    std::memset(dst, *from, length);
  } else {
    // After the first 8 bytes the data repeats with a period that is a multiple of the
    // displacement and at least 8, so the rest can go in whole blocks.
    for (size_t i = 0; i < 8; ++i) dst[i] = from[i];
    const size_t period = displacement * ((8 + displacement - 1) / displacement);
    for (size_t i = 8; i < length; i += 8) std::memcpy(dst + i, dst + i - period, 8);
  }
}

// Writes exactly `count` bytes.
void CopyMatchExact(uint8_t* dst, size_t displacement, size_t count) {
  const uint8_t* from = dst - displacement;
  if (displacement == 1) {
    std::memset(dst, *from, count);
    return;
  }
  size_t i = 0;
  if (displacement >= 8) {
    for (; count - i >= 8; i += 8) std::memcpy(dst + i, from + i, 8);
  }
  for (; i < count; ++i) dst[i] = from[i];
}

// Whole groups while there is room; stops early (flags pending) at a match that may not fit.
// False for a reference before the chunk start.
bool DecodeGroupsFast(ChunkCursor& c) {
  const uint8_t* src = c.src;
  uint8_t* dst = c.dst;
  unsigned flags = kGroupDone;
  bool ok = true;
  while (c.srcEnd - src >= kSlack && c.dstEnd - dst >= kSlack) {
    flags = *src++ | kSentinel;
    for (;;) {
      // The literals before the next reference (or the group's end) in one block.
      const unsigned literals = static_cast<unsigned>(std::countr_zero(flags));
      std::memcpy(dst, src, 8);
      dst += literals;
      src += literals;
      flags >>= literals;
      if (flags == kGroupDone) break;
      const size_t position = static_cast<size_t>(dst - c.chunkStart);
      const Reference ref = c.split.Decode(src, position);
      if (ref.displacement > position) {
        ok = false;
        break;
      }
      if (static_cast<ptrdiff_t>(ref.length) > (c.dstEnd - dst) - kSlack) break;
      CopyMatchFast(dst, ref.displacement, ref.length);
      dst += ref.length;
      src += 2;
      flags >>= 1;
    }
    if (flags != kGroupDone) break;
  }
  c.src = src;
  c.dst = dst;
  c.flags = flags;
  return ok;
}

// Token by token, with Wine's order of checks: a literal or a match that meets a full output
// ends the chunk, but a match is validated first.
bool DecodeGroupsCareful(ChunkCursor& c) {
  unsigned flags = c.flags;
  for (;;) {
    if (flags == kGroupDone) {
      if (c.src >= c.srcEnd || c.dst >= c.dstEnd) return true;
      flags = *c.src++ | kSentinel;
    }
    if (c.src >= c.srcEnd) return true;
    if (flags & 1) {
      if (c.srcEnd - c.src < 2) return false;
      const size_t position = static_cast<size_t>(c.dst - c.chunkStart);
      const Reference ref = c.split.Decode(c.src, position);
      c.src += 2;
      if (ref.displacement > position) return false;
      const size_t count = std::min(ref.length, static_cast<size_t>(c.dstEnd - c.dst));
      CopyMatchExact(c.dst, ref.displacement, count);
      c.dst += count;
      if (count < ref.length) return true;
    } else {
      if (c.dst >= c.dstEnd) return true;
      *c.dst++ = *c.src++;
    }
    flags >>= 1;
  }
}

// Returns the end of the chunk's output, or nullptr for a malformed chunk.
uint8_t* DecodeCompressedChunk(std::span<const uint8_t> body, uint8_t* dst, uint8_t* dstEnd) {
  ChunkCursor c{body.data(), body.data() + body.size(), dst, dst, dstEnd, kGroupDone, Split{}};
  if (!DecodeGroupsFast(c) || !DecodeGroupsCareful(c)) return nullptr;
  return c.dst;
}

}  // namespace

NtStatus Lznt1Decompress(std::span<uint8_t> out, std::span<const uint8_t> in, uint32_t& finalSize) {
  constexpr size_t kMaxSize = std::numeric_limits<uint32_t>::max();
  if (out.size() > kMaxSize || in.size() > kMaxSize) return kStatusInvalidParameter;
  if (in.size() < 2) return kStatusBadCompressionBuffer;

  uint8_t* const begin = out.data();
  uint8_t* const end = begin + out.size();
  uint8_t* dst = begin;
  base::ByteReader reader(in);
  while (reader.remaining() >= 2) {
    const uint16_t header = reader.U16();
    if (header == 0) break;
    const std::span<const uint8_t> body = reader.Bytes(static_cast<size_t>(header & lznt1::kChunkSizeMask) + 1);
    if (!reader.ok()) return kStatusBadCompressionBuffer;

    const size_t partial = static_cast<size_t>(dst - begin) % kLznt1ChunkSize;
    if (partial != 0) {
      const size_t padding = kLznt1ChunkSize - partial;
      if (padding >= static_cast<size_t>(end - dst)) break;
      std::memset(dst, 0, padding);
      dst += padding;
    }
    if (dst == end) break;

    if (header & lznt1::kCompressedFlag) {
      dst = DecodeCompressedChunk(body, dst, end);
      if (dst == nullptr) return kStatusBadCompressionBuffer;
    } else {
      const size_t count = std::min(body.size(), static_cast<size_t>(end - dst));
      std::memcpy(dst, body.data(), count);
      dst += count;
    }
  }
  finalSize = static_cast<uint32_t>(dst - begin);
  return kStatusSuccess;
}

}  // namespace codec
