#include "codec/crc32_bzip2.h"

#include <array>

namespace codec {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr size_t kSlices = 16;

using Table = std::array<uint32_t, 256>;

// kTables[k][b]: the register change for byte b followed by k zero bytes. Slicing by 16 reads
// 16 bytes per step and looks each up in its own table, so the steps do not wait on each other.
constexpr std::array<Table, kSlices> MakeTables() {
  std::array<Table, kSlices> tables{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t reg = b << 24;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
    }
    tables[0][b] = reg;
  }
  for (size_t k = 1; k < kSlices; ++k) {
    for (size_t b = 0; b < 256; ++b) {
      const uint32_t previous = tables[k - 1][b];
      tables[k][b] = (previous << 8) ^ tables[0][previous >> 24];
    }
  }
  return tables;
}

constexpr std::array<Table, kSlices> kTables = MakeTables();

uint32_t UpdateBytewise(uint32_t reg, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    reg = (reg << 8) ^ kTables[0][(reg >> 24) ^ p[i]];
  }
  return reg;
}

uint32_t LoadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t UpdateSliced(uint32_t reg, const uint8_t* p, size_t n) {
  while (n >= kSlices) {
    const uint32_t w = reg ^ LoadBigEndian32(p);
    reg = kTables[15][w >> 24] ^ kTables[14][(w >> 16) & 0xFF] ^ kTables[13][(w >> 8) & 0xFF] ^
          kTables[12][w & 0xFF] ^ kTables[11][p[4]] ^ kTables[10][p[5]] ^ kTables[9][p[6]] ^
          kTables[8][p[7]] ^ kTables[7][p[8]] ^ kTables[6][p[9]] ^ kTables[5][p[10]] ^
          kTables[4][p[11]] ^ kTables[3][p[12]] ^ kTables[2][p[13]] ^ kTables[1][p[14]] ^
          kTables[0][p[15]];
    p += kSlices;
    n -= kSlices;
  }
  return UpdateBytewise(reg, p, n);
}

}  // namespace

void Crc32Bzip2::Update(std::span<const uint8_t> data) {
  state_ = UpdateSliced(state_, data.data(), data.size());
}

uint32_t ComputeCrc32Bzip2(std::span<const uint8_t> data) {
  Crc32Bzip2 crc;
  crc.Update(data);
  return crc.Finish();
}

uint32_t ComputeCrc32Bzip2Bytewise(std::span<const uint8_t> data) {
  return ~UpdateBytewise(0xFFFFFFFFu, data.data(), data.size());
}

}  // namespace codec
