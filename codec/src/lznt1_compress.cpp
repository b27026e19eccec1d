#include <array>
#include <cstring>
#include <memory>

#include "base/byte_reader.h"
#include "codec/lznt1.h"
#include "lznt1_format.h"
#include "lznt1_match_finder.h"

namespace codec {
namespace {

using lznt1::kMinMatch;
using lznt1::Match;

// Bits a token costs: its payload plus its flag bit. Summed over a chunk this is the body size
// in bits except for the unused bits of the last flag byte, so minimising it is an optimal parse.
constexpr uint32_t kLiteralCost = 9;
constexpr uint32_t kMatchCost = 17;

// All literals: one flag byte per eight of them.
constexpr size_t kMaxBodySize = kLznt1ChunkSize + kLznt1ChunkSize / lznt1::kLiteralsPerFlagByte;

class TokenWriter {
 public:
  void Literal(uint8_t value) {
    StartTokenSlot(false);
    body_[size_++] = value;
  }
  void Reference(size_t position, size_t displacement, size_t length) {
    StartTokenSlot(true);
    const unsigned lengthBits = 16 - lznt1::DisplacementBits(position);
    const size_t token = ((displacement - 1) << lengthBits) | (length - kMinMatch);
    body_[size_++] = static_cast<uint8_t>(token);
    body_[size_++] = static_cast<uint8_t>(token >> 8);
  }
  std::span<const uint8_t> body() const { return {body_.data(), size_}; }

 private:
  void StartTokenSlot(bool isReference) {
    if (tokensInGroup_ == lznt1::kLiteralsPerFlagByte) tokensInGroup_ = 0;
    if (tokensInGroup_ == 0) {
      flagIndex_ = size_;
      body_[size_++] = 0;
    }
    if (isReference) body_[flagIndex_] = static_cast<uint8_t>(body_[flagIndex_] | (1u << tokensInGroup_));
    ++tokensInGroup_;
  }

  std::array<uint8_t, kMaxBodySize> body_;
  size_t size_ = 0;
  size_t flagIndex_ = 0;
  size_t tokensInGroup_ = 0;
};

class ChunkEncoder {
 public:
  void Encode(std::span<const uint8_t> chunk, base::ByteWriter& out) {
    finder_.FindLongestMatches(chunk, matches_);
    ChooseTokens(chunk.size());
    TokenWriter tokens;
    for (size_t p = 0; p < chunk.size();) {
      const size_t length = chosenLength_[p];
      if (length == 0) {
        tokens.Literal(chunk[p]);
        ++p;
      } else {
        tokens.Reference(p, matches_[p].displacement, length);
        p += length;
      }
    }
    const std::span<const uint8_t> body = tokens.body();
    if (body.size() < chunk.size()) {
      out.U16(static_cast<uint16_t>(lznt1::kCompressedFlag | lznt1::kSignature | (body.size() - 1)));
      out.Bytes(body);
    } else {
      out.U16(static_cast<uint16_t>(lznt1::kSignature | (chunk.size() - 1)));
      out.Bytes(chunk);
    }
  }

 private:
  // Cheapest way from each position to the chunk's end, back to front. A match may be cut to
  // any length from kMinMatch up to the longest found, so every such length is tried.
  void ChooseTokens(size_t size) {
    cost_[size] = 0;
    for (size_t p = size; p-- > 0;) {
      uint32_t best = cost_[p + 1] + kLiteralCost;
      uint16_t bestLength = 0;
      for (size_t length = kMinMatch; length <= matches_[p].length; ++length) {
        const uint32_t cost = cost_[p + length] + kMatchCost;
        if (cost <= best) {
          best = cost;
          bestLength = static_cast<uint16_t>(length);
        }
      }
      cost_[p] = best;
      chosenLength_[p] = bestLength;
    }
  }

  lznt1::MatchFinder finder_;
  std::array<Match, kLznt1ChunkSize> matches_;
  std::array<uint32_t, kLznt1ChunkSize + 1> cost_;
  std::array<uint16_t, kLznt1ChunkSize> chosenLength_;
};

}  // namespace

std::vector<uint8_t> Lznt1Compress(std::span<const uint8_t> in) {
  std::vector<uint8_t> out;
  base::ByteWriter writer(out);
  if (in.empty()) {
    writer.U16(0);
    return out;
  }
  const size_t chunks = (in.size() + kLznt1ChunkSize - 1) / kLznt1ChunkSize;
  out.reserve(in.size() + 2 * chunks);
  auto encoder = std::make_unique<ChunkEncoder>();
  for (size_t offset = 0; offset < in.size(); offset += kLznt1ChunkSize) {
    encoder->Encode(in.subspan(offset, std::min(kLznt1ChunkSize, in.size() - offset)), writer);
  }
  return out;
}

}  // namespace codec
