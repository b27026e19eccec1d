// The package that travels appended to the unpacker program. All integers little-endian:
//
//   offset 0    16  leading magic (kPackageMagic)
//   offset 16    4  version, unsigned; must be kPackageVersion
//   offset 20   12  reserved, zero; never read
//   offset 32    4  volume count, signed
//   offset 36    8  total length, unsigned: from the leading magic's first byte to the trailing
//                   magic's last byte
//   offset 44       text area: UTF-16LE lines and blocks (see package_reader.h)
//   then            per volume: a size line (decimal byte count) and that many cabinet bytes
//   total - 16  16  trailing magic, the same 16 bytes
//
// The package starts at a file offset that is a multiple of kPackageAlignment; whatever follows
// the trailing magic (padding, a signature) is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace unpacker {

inline constexpr std::array<uint8_t, 16> kPackageMagic = {0xCF, 0xE5, 0x17, 0xB7, 0x2F, 0x3D, 0x46, 0xE2,
                                                          0x98, 0x23, 0x87, 0xE8, 0xDE, 0xBE, 0x44, 0xE0};
inline constexpr uint32_t kPackageVersion = 2;
inline constexpr size_t kPackageHeaderSize = 44;
inline constexpr size_t kPackageMagicSize = kPackageMagic.size();
inline constexpr uint64_t kPackageAlignment = 16;

struct PackageHeader {
  std::array<uint8_t, 16> magic = kPackageMagic;
  uint32_t version = kPackageVersion;
  int32_t volumeCount = 0;
  uint64_t totalLength = 0;
};

bool IsPackageMagic(std::span<const uint8_t> bytes);

// Decodes the first kPackageHeaderSize bytes; nullopt when fewer are given. Checks nothing else:
// the finder decides what a valid header is.
std::optional<PackageHeader> DecodePackageHeader(std::span<const uint8_t> bytes);

// Appends the kPackageHeaderSize bytes of `header` (reserved bytes zero).
void EncodePackageHeader(const PackageHeader& header, std::vector<uint8_t>& out);

}  // namespace unpacker
