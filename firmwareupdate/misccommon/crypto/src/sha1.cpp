#include "misccommon/crypto/sha1.h"

#include <algorithm>
#include <bit>

#include "misccommon/crypto/secure_wipe.h"
#include "word_bytes.h"

namespace MiscCommon {

namespace {

constexpr std::array<uint32_t, 5> kInitialState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                   0xC3D2E1F0};

}  // namespace

Sha1::~Sha1() {
  SecureWipe(state_);
  SecureWipe(pending_);
}

void Sha1::Reset() {
  state_ = kInitialState;
  pendingSize_ = 0;
  totalBytes_ = 0;
}

void Sha1::Update(std::span<const uint8_t> data) {
  totalBytes_ += data.size();
  if (pendingSize_ != 0) {
    const size_t take = std::min(data.size(), kBlockSize - pendingSize_);
    std::copy_n(data.begin(), take, pending_.begin() + static_cast<ptrdiff_t>(pendingSize_));
    pendingSize_ += take;
    data = data.subspan(take);
    if (pendingSize_ < kBlockSize) {
      return;
    }
    Compress(pending_);
    pendingSize_ = 0;
  }
  while (data.size() >= kBlockSize) {
    Compress(data.first<kBlockSize>());
    data = data.subspan(kBlockSize);
  }
  std::copy(data.begin(), data.end(), pending_.begin());
  pendingSize_ = data.size();
}

Sha1Digest Sha1::Final() {
  const uint64_t bitLength = totalBytes_ * 8;
  // Padding: 0x80, zeros up to 56 bytes into a block, then the bit length big-endian.
  std::array<uint8_t, kBlockSize + 8> padding{};
  padding[0] = 0x80;
  const size_t padSize = (pendingSize_ < 56 ? 56 : 56 + kBlockSize) - pendingSize_;
  for (size_t i = 0; i < 8; ++i) {
    padding[padSize + i] = static_cast<uint8_t>(bitLength >> (56 - 8 * i));
  }
  Update(std::span(padding).first(padSize + 8));

  Sha1Digest digest;
  for (size_t i = 0; i < state_.size(); ++i) {
    word_bytes::StoreBigEndian(&digest[4 * i], state_[i]);
  }
  Reset();
  return digest;
}

void Sha1::Compress(std::span<const uint8_t, kBlockSize> block) {
  std::array<uint32_t, 80> w;
  for (size_t t = 0; t < 16; ++t) {
    w[t] = word_bytes::LoadBigEndian(&block[4 * t]);
  }
  for (size_t t = 16; t < 80; ++t) {
    w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (size_t t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t next = std::rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  SecureWipe(w);
}

Sha1Digest Sha1Hash(std::span<const uint8_t> data) {
  Sha1 sha;
  sha.Update(data);
  return sha.Final();
}

Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message) {
  std::array<uint8_t, Sha1::kBlockSize> block{};
  if (key.size() > Sha1::kBlockSize) {
    const Sha1Digest hashed = Sha1Hash(key);
    std::copy(hashed.begin(), hashed.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }

  std::array<uint8_t, Sha1::kBlockSize> pad;
  std::transform(block.begin(), block.end(), pad.begin(), [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x36); });
  Sha1 inner;
  inner.Update(pad);
  inner.Update(message);
  const Sha1Digest innerDigest = inner.Final();

  std::transform(block.begin(), block.end(), pad.begin(), [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x5C); });
  Sha1 outer;
  outer.Update(pad);
  outer.Update(innerDigest);
  const Sha1Digest mac = outer.Final();
  SecureWipe(block);
  SecureWipe(pad);
  return mac;
}

}  // namespace MiscCommon
