#include "misccommon/crypto/blowfish.h"

#include <algorithm>

#include "blowfish_pi_tables.h"
#include "word_bytes.h"

namespace MiscCommon {

namespace {

inline uint32_t RoundFunction(const BlowfishContext& c, uint32_t x) {
  return ((c.s[0][x >> 24] + c.s[1][(x >> 16) & 0xFF]) ^ c.s[2][(x >> 8) & 0xFF]) + c.s[3][x & 0xFF];
}

// Two rounds per step with the halves' roles alternating, so no swaps are needed; after the
// 16 rounds the halves come out crossed, as the cipher's final swap wants.
inline void Encipher(const BlowfishContext& c, uint32_t& left, uint32_t& right) {
  uint32_t l = left, r = right;
  for (size_t i = 0; i < 16; i += 2) {
    l ^= c.p[i];
    r ^= RoundFunction(c, l);
    r ^= c.p[i + 1];
    l ^= RoundFunction(c, r);
  }
  left = r ^ c.p[17];
  right = l ^ c.p[16];
}

inline void Decipher(const BlowfishContext& c, uint32_t& left, uint32_t& right) {
  uint32_t l = left, r = right;
  for (size_t i = 17; i > 1; i -= 2) {
    l ^= c.p[i];
    r ^= RoundFunction(c, l);
    r ^= c.p[i - 1];
    l ^= RoundFunction(c, r);
  }
  left = r ^ c.p[0];
  right = l ^ c.p[1];
}

// Blocks are independent, so two run side by side: their table lookups overlap in the pipeline.
inline void EncipherTwo(const BlowfishContext& c, uint32_t& l1, uint32_t& r1, uint32_t& l2, uint32_t& r2) {
  uint32_t a = l1, b = r1, x = l2, y = r2;
  for (size_t i = 0; i < 16; i += 2) {
    a ^= c.p[i];
    x ^= c.p[i];
    b ^= RoundFunction(c, a);
    y ^= RoundFunction(c, x);
    b ^= c.p[i + 1];
    y ^= c.p[i + 1];
    a ^= RoundFunction(c, b);
    x ^= RoundFunction(c, y);
  }
  l1 = b ^ c.p[17];
  r1 = a ^ c.p[16];
  l2 = y ^ c.p[17];
  r2 = x ^ c.p[16];
}

inline void DecipherTwo(const BlowfishContext& c, uint32_t& l1, uint32_t& r1, uint32_t& l2, uint32_t& r2) {
  uint32_t a = l1, b = r1, x = l2, y = r2;
  for (size_t i = 17; i > 1; i -= 2) {
    a ^= c.p[i];
    x ^= c.p[i];
    b ^= RoundFunction(c, a);
    y ^= RoundFunction(c, x);
    b ^= c.p[i - 1];
    y ^= c.p[i - 1];
    a ^= RoundFunction(c, b);
    x ^= RoundFunction(c, y);
  }
  l1 = b ^ c.p[0];
  r1 = a ^ c.p[1];
  l2 = y ^ c.p[0];
  r2 = x ^ c.p[1];
}

using OneBlock = void (*)(const BlowfishContext&, uint32_t&, uint32_t&);
using TwoBlocks = void (*)(const BlowfishContext&, uint32_t&, uint32_t&, uint32_t&, uint32_t&);

template <OneBlock one, TwoBlocks two>
bool Transform(const BlowfishContext* context, std::span<uint8_t> blocks) {
  if (context == nullptr || blocks.empty() || blocks.size() % kBlowfishBlockSize != 0) {
    return false;
  }
  uint8_t* p = blocks.data();
  size_t count = blocks.size() / kBlowfishBlockSize;
  for (; count >= 2; count -= 2, p += 2 * kBlowfishBlockSize) {
    uint32_t l1 = word_bytes::LoadLittleEndian(p), r1 = word_bytes::LoadLittleEndian(p + 4);
    uint32_t l2 = word_bytes::LoadLittleEndian(p + 8), r2 = word_bytes::LoadLittleEndian(p + 12);
    two(*context, l1, r1, l2, r2);
    word_bytes::StoreLittleEndian(p, l1);
    word_bytes::StoreLittleEndian(p + 4, r1);
    word_bytes::StoreLittleEndian(p + 8, l2);
    word_bytes::StoreLittleEndian(p + 12, r2);
  }
  if (count == 1) {
    uint32_t l = word_bytes::LoadLittleEndian(p), r = word_bytes::LoadLittleEndian(p + 4);
    one(*context, l, r);
    word_bytes::StoreLittleEndian(p, l);
    word_bytes::StoreLittleEndian(p + 4, r);
  }
  return true;
}

}  // namespace

bool BlowfishInitialize(BlowfishContext* context, std::span<const uint8_t> key) {
  if (context == nullptr || key.empty()) {
    return false;
  }
  BlowfishContext& c = *context;
  c.p = blowfish_tables::kInitialP;
  c.s = blowfish_tables::kInitialS;

  const size_t keySize = std::min(key.size(), kBlowfishMaxKeySize);
  size_t k = 0;
  for (uint32_t& p : c.p) {
    uint32_t data = 0;
    for (int i = 0; i < 4; ++i) {
      data = (data << 8) | key[k];
      k = (k + 1) % keySize;
    }
    p ^= data;
  }

  uint32_t l = 0, r = 0;
  for (size_t i = 0; i < c.p.size(); i += 2) {
    Encipher(c, l, r);
    c.p[i] = l;
    c.p[i + 1] = r;
  }
  for (auto& box : c.s) {
    for (size_t i = 0; i < box.size(); i += 2) {
      Encipher(c, l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
  return true;
}

bool BlowfishEncipher(const BlowfishContext* context, std::span<uint8_t> blocks) {
  return Transform<Encipher, EncipherTwo>(context, blocks);
}

bool BlowfishDecipher(const BlowfishContext* context, std::span<uint8_t> blocks) {
  return Transform<Decipher, DecipherTwo>(context, blocks);
}

void BlowfishEncipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
  Encipher(context, left, right);
}

void BlowfishDecipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
  Decipher(context, left, right);
}

}  // namespace MiscCommon
