// LZNT1, the format of RtlDecompressBuffer with COMPRESSION_FORMAT_LZNT1.
//
// Stream: a run of chunks, each a u16 header and a body. Header bits 0-11 hold the body size
// minus 1, bits 12-14 the signature 3 (written, not checked: Windows and Wine ignore it), bit 15
// says whether the body is compressed. A header of 0 ends the stream. A chunk stands for up to
// 4096 bytes of output and refers back only inside itself.
//
// Compressed body: groups of one flag byte and up to eight tokens, flag bit 0 first; 0 is a
// literal byte, 1 a u16 back-reference. The reference splits into a displacement (high bits) and
// a length (low bits, plus 3) at a point that moves with the number of bytes already produced in
// the chunk: 4 displacement bits up to 16 bytes, 5 up to 32, ..., 12 above 2048.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace codec {

// NTSTATUS values of the decoder; the same numbers as Windows'.
using NtStatus = int32_t;
inline constexpr NtStatus kStatusSuccess = 0;
inline constexpr NtStatus kStatusInvalidParameter = static_cast<NtStatus>(0xC000000D);
inline constexpr NtStatus kStatusBadCompressionBuffer = static_cast<NtStatus>(0xC0000242);

inline constexpr size_t kLznt1ChunkSize = 4096;

// Expands `in` into `out` with the contract of RtlDecompressBuffer(COMPRESSION_FORMAT_LZNT1):
// - success sets `finalSize` to the bytes written; a failure leaves it alone;
// - input shorter than one chunk header, a chunk body that runs past the input, a truncated
//   back-reference or one that reaches before the start of its chunk: kStatusBadCompressionBuffer;
// - a lone trailing byte after the last chunk is ignored;
// - output stops at out.size() with success (what Windows and Wine do, although the API
//   documentation says otherwise); the chunk header after the point where the output filled up
//   is still read and its size checked, as Wine does;
// - a chunk that expanded to less than 4096 bytes and is followed by another chunk is padded
//   with zeros to the 4096-byte boundary (Wine), unless the padding would reach the end of
//   the output, where expansion stops;
// - sizes beyond 32 bits (ULONG): kStatusInvalidParameter.
// Never reads or writes outside the two spans, whatever the input.
NtStatus Lznt1Decompress(std::span<uint8_t> out, std::span<const uint8_t> in, uint32_t& finalSize);

// Compresses with an exhaustive match search and a cost-optimal parse of every chunk; a chunk
// that does not shrink is stored. Empty input gives the end marker alone (two zero bytes), so
// every output expands successfully.
std::vector<uint8_t> Lznt1Compress(std::span<const uint8_t> in);

}  // namespace codec
