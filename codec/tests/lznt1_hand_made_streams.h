// Hand-made LZNT1 streams with the results RtlDecompressBuffer gives for them: the unit tests
// check our decoder against the expected results, the Windows tier checks the real routine and
// ours against each other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "codec/lznt1.h"

namespace codec::test {

using Bytes = std::vector<uint8_t>;

inline Bytes WithHeader(uint16_t header, const Bytes& body) {
  Bytes out(2 + body.size());
  out[0] = static_cast<uint8_t>(header);
  out[1] = static_cast<uint8_t>(header >> 8);
  std::copy(body.begin(), body.end(), out.begin() + 2);
  return out;
}

// A reference token with the split stated by the test, not computed by the code under test.
inline uint16_t Reference(unsigned displacementBits, unsigned displacement, unsigned length) {
  return static_cast<uint16_t>(((displacement - 1) << (16 - displacementBits)) | (length - 3));
}

// Hand-made compressed chunk, token by token.
class CompressedChunk {
 public:
  CompressedChunk& Literals(std::string_view text) {
    for (char c : text) Add(false, {static_cast<uint8_t>(c)});
    return *this;
  }
  CompressedChunk& Token(uint16_t token) {
    Add(true, {static_cast<uint8_t>(token), static_cast<uint8_t>(token >> 8)});
    return *this;
  }
  Bytes Build(uint16_t signature = 3) const {
    return WithHeader(static_cast<uint16_t>(0x8000 | (signature << 12) | (body_.size() - 1)), body_);
  }

 private:
  void Add(bool isReference, std::initializer_list<uint8_t> bytes) {
    if (tokens_ % 8 == 0) {
      flagIndex_ = body_.size();
      body_.push_back(0);
    }
    if (isReference) body_[flagIndex_] = static_cast<uint8_t>(body_[flagIndex_] | (1u << (tokens_ % 8)));
    ++tokens_;
    for (uint8_t byte : bytes) body_.push_back(byte);
  }

  Bytes body_;
  size_t tokens_ = 0;
  size_t flagIndex_ = 0;
};

inline Bytes RawChunk(std::string_view text) {
  return WithHeader(static_cast<uint16_t>(0x3000 | (text.size() - 1)), Bytes(text.begin(), text.end()));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// `expected` is what the output holds up to finalSize on success.
struct DecodeCase {
  const char* name;
  Bytes input;
  size_t outSize;
  NtStatus status;
  std::string expected;
};

inline std::vector<DecodeCase> HandMadeStreams() {
  const Bytes wineRaw = {0x03, 0x30, 'W', 'i', 'n', 'e'};
  const Bytes wineWineWine = CompressedChunk().Literals("Wine").Token(Reference(4, 4, 8)).Build();
  return {
      {"uncompressed chunk", wineRaw, 100, kStatusSuccess, "Wine"},
      {"compressed literals", CompressedChunk().Literals("Wine").Build(), 100, kStatusSuccess, "Wine"},
      {"overlapping match", wineWineWine, 100, kStatusSuccess, "WineWineWine"},
      {"offset 1 fills", CompressedChunk().Literals("A").Token(Reference(4, 1, 4000)).Build(), 5000,
       kStatusSuccess, std::string(4001, 'A')},
      {"period 3 repeats", CompressedChunk().Literals("abc").Token(Reference(4, 3, 20)).Build(), 100,
       kStatusSuccess, "abcabcabcabcabcabcabcab"},
      {"wrong signature accepted", Concat({CompressedChunk().Literals("Wi").Build(0),
                                           {0x01, 0x70, 'n', 'e'}}),
       5000, kStatusSuccess, std::string("Wi") + std::string(4094, '\0') + "ne"},
      {"header 0 ends the stream", Concat({wineRaw, {0x00, 0x00}, wineRaw}), 100, kStatusSuccess, "Wine"},
      {"lone trailing byte ignored", Concat({wineRaw, {0x07}}), 100, kStatusSuccess, "Wine"},
      {"empty compressed chunk", {0x00, 0xB0, 0x00}, 100, kStatusSuccess, ""},
      {"output smaller than data", wineWineWine, 10, kStatusSuccess, "WineWineWi"},
      {"output of zero bytes", wineRaw, 0, kStatusSuccess, ""},
      {"short chunk padded before the next", Concat({wineRaw, wineRaw}), 4100, kStatusSuccess,
       "Wine" + std::string(4092, '\0') + "Wine"},
      {"padding that reaches the end stops", Concat({wineRaw, wineRaw}), 4096, kStatusSuccess, "Wine"},
      {"empty input", {}, 100, kStatusBadCompressionBuffer, ""},
      {"one byte of header", {0x03}, 100, kStatusBadCompressionBuffer, ""},
      {"truncated uncompressed chunk", {0x07, 0x30, 'W', 'i', 'n', 'e'}, 100, kStatusBadCompressionBuffer, ""},
      {"truncated compressed chunk", {0x08, 0xB0, 0x00, 'W', 'i', 'n', 'e'}, 100, kStatusBadCompressionBuffer, ""},
      {"second chunk truncated", Concat({wineRaw, {0x00, 0xB0}}), 100, kStatusBadCompressionBuffer, ""},
      {"truncated after the output filled", Concat({wineRaw, {0x08, 0xB0, 0x00}}), 4, kStatusBadCompressionBuffer, ""},
      {"half a reference", {0x05, 0xB0, 0x10, 'W', 'i', 'n', 'e', 0x05}, 100, kStatusBadCompressionBuffer, ""},
      {"reference before chunk start",
       CompressedChunk().Literals("Wine").Token(Reference(4, 5, 3)).Build(), 100, kStatusBadCompressionBuffer, ""},
      {"reference at position 0", CompressedChunk().Token(Reference(4, 1, 3)).Build(), 100,
       kStatusBadCompressionBuffer, ""},
      {"reference into the previous chunk",
       Concat({RawChunk(std::string(4096, 'x')),
               CompressedChunk().Literals("y").Token(Reference(4, 2, 3)).Build()}),
       10000, kStatusBadCompressionBuffer, ""},
  };
}

}  // namespace codec::test
