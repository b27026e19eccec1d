// A BIOS image as the update sees it: the ROM bytes (a BIOS Guard container's decoded ROM, or the
// file itself), the capsule header in front of the ROM, and the misc table header inside it.
//
// Capsule file: a capsule header followed by the ROM; the header length is the file length modulo
// 0x10000 when that lies in 512..8192, else the file has no capsule header.
// Flash address A of the misc table lies at offset capsuleHeaderLength + (A - romBaseAddress) of
// `rom`, where romBaseAddress = (directory address) - (header offset - capsuleHeaderLength) - 128.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "firmware/image/image_log.h"

namespace firmware {

inline constexpr size_t kMiscTableHeaderSize = 128;

// Move-only: `rom` may point into `decoded`, whose buffer travels with a move. When `rom` views
// the caller's image, the caller keeps that image alive while the view is used.
struct ParsedBiosImage {
  ParsedBiosImage() = default;
  ParsedBiosImage(const ParsedBiosImage&) = delete;
  ParsedBiosImage& operator=(const ParsedBiosImage&) = delete;
  ParsedBiosImage(ParsedBiosImage&& other) noexcept { *this = std::move(other); }
  ParsedBiosImage& operator=(ParsedBiosImage&& other) noexcept {
    if (this != &other) {
      decoded = std::move(other.decoded);
      rom = std::exchange(other.rom, {});
      fromBiosGuard = other.fromBiosGuard;
      capsuleHeaderLength = other.capsuleHeaderLength;
      romLength = other.romLength;
      romBaseAddress = other.romBaseAddress;
      miscHeaderOffset = other.miscHeaderOffset;
      miscHeader = other.miscHeader;
    }
    return *this;
  }

  std::vector<uint8_t> decoded;    // the container's ROM; empty for a plain file
  std::span<const uint8_t> rom;    // `decoded`, or the caller's image
  bool fromBiosGuard = false;      // `rom` was decoded from a BIOS Guard container
  uint32_t capsuleHeaderLength = 0;
  uint32_t romLength = 0;          // up to the end of the end-of-ROM volume; 0 when unknown
  uint32_t romBaseAddress = 0;
  std::optional<size_t> miscHeaderOffset;                           // offset in `rom`
  std::optional<std::array<uint8_t, kMiscTableHeaderSize>> miscHeader;

  // Offset in `rom` of a flash address of the misc table, or nullopt without a misc table or
  // when it lies outside `rom`.
  std::optional<size_t> FlashAddressToOffset(uint32_t address) const;
};

// Never fails: an image without a recognisable part yields a view of the bytes as they are with
// no misc table. A plain (non-container) image is not copied.
ParsedBiosImage ParseBiosImage(std::span<const uint8_t> image, ImageLog* log);

// 0x200..0x2000 when `length` is that of a capsule file, else 0.
uint32_t CapsuleHeaderLength(size_t length);

}  // namespace firmware
