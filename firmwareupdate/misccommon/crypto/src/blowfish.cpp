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

// Blocks are independent, so four run side by side: their table lookups overlap in the pipeline.
// One key word per round for all four, as scalars the compiler keeps in registers.
struct FourBlocks {
  uint32_t l[4];
  uint32_t r[4];
};

inline void EncipherFour(const BlowfishContext& c, FourBlocks& b) {
  uint32_t a = b.l[0], e = b.l[1], x = b.l[2], u = b.l[3];
  uint32_t f = b.r[0], g = b.r[1], y = b.r[2], v = b.r[3];
#pragma GCC unroll 8
  for (size_t i = 0; i < 16; i += 2) {
    const uint32_t k0 = c.p[i], k1 = c.p[i + 1];
    a ^= k0, e ^= k0, x ^= k0, u ^= k0;
    f ^= RoundFunction(c, a) ^ k1, g ^= RoundFunction(c, e) ^ k1;
    y ^= RoundFunction(c, x) ^ k1, v ^= RoundFunction(c, u) ^ k1;
    a ^= RoundFunction(c, f), e ^= RoundFunction(c, g), x ^= RoundFunction(c, y), u ^= RoundFunction(c, v);
  }
  b = {{f ^ c.p[17], g ^ c.p[17], y ^ c.p[17], v ^ c.p[17]}, {a ^ c.p[16], e ^ c.p[16], x ^ c.p[16], u ^ c.p[16]}};
}

inline void DecipherFour(const BlowfishContext& c, FourBlocks& b) {
  uint32_t a = b.l[0], e = b.l[1], x = b.l[2], u = b.l[3];
  uint32_t f = b.r[0], g = b.r[1], y = b.r[2], v = b.r[3];
#pragma GCC unroll 8
  for (size_t i = 17; i > 1; i -= 2) {
    const uint32_t k0 = c.p[i], k1 = c.p[i - 1];
    a ^= k0, e ^= k0, x ^= k0, u ^= k0;
    f ^= RoundFunction(c, a) ^ k1, g ^= RoundFunction(c, e) ^ k1;
    y ^= RoundFunction(c, x) ^ k1, v ^= RoundFunction(c, u) ^ k1;
    a ^= RoundFunction(c, f), e ^= RoundFunction(c, g), x ^= RoundFunction(c, y), u ^= RoundFunction(c, v);
  }
  b = {{f ^ c.p[0], g ^ c.p[0], y ^ c.p[0], v ^ c.p[0]}, {a ^ c.p[1], e ^ c.p[1], x ^ c.p[1], u ^ c.p[1]}};
}

using OneBlock = void (*)(const BlowfishContext&, uint32_t&, uint32_t&);
using FourAtOnce = void (*)(const BlowfishContext&, FourBlocks&);

template <OneBlock one, FourAtOnce four>
bool Transform(const BlowfishContext* context, std::span<uint8_t> blocks) {
  if (context == nullptr || blocks.empty() || blocks.size() % kBlowfishBlockSize != 0) {
    return false;
  }
  uint8_t* p = blocks.data();
  size_t count = blocks.size() / kBlowfishBlockSize;
  for (; count >= 4; count -= 4, p += 4 * kBlowfishBlockSize) {
    FourBlocks b;
    for (size_t k = 0; k < 4; ++k) {
      b.l[k] = word_bytes::LoadLittleEndian(p + k * kBlowfishBlockSize);
      b.r[k] = word_bytes::LoadLittleEndian(p + k * kBlowfishBlockSize + 4);
    }
    four(*context, b);
    for (size_t k = 0; k < 4; ++k) {
      word_bytes::StoreLittleEndian(p + k * kBlowfishBlockSize, b.l[k]);
      word_bytes::StoreLittleEndian(p + k * kBlowfishBlockSize + 4, b.r[k]);
    }
  }
  for (; count != 0; --count, p += kBlowfishBlockSize) {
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
  return Transform<Encipher, EncipherFour>(context, blocks);
}

bool BlowfishDecipher(const BlowfishContext* context, std::span<uint8_t> blocks) {
  return Transform<Decipher, DecipherFour>(context, blocks);
}

void BlowfishEncipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
  Encipher(context, left, right);
}

void BlowfishDecipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
  Decipher(context, left, right);
}

}  // namespace MiscCommon
