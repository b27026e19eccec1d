// The one GUID type of the project: 16 bytes in the Windows memory layout (Data1, Data2 and Data3
// little-endian, Data4 as it stands), the form that UEFI images, SetupAPI and the misc packets
// carry. Constants are written with MakeGuid from their text so that nobody swaps bytes by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

using Guid = std::array<uint8_t, 16>;

// MakeGuid(0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, ...}) for {8C8CE578-8A3D-4F1C-9935-...}.
constexpr Guid MakeGuid(uint32_t data1, uint16_t data2, uint16_t data3, std::array<uint8_t, 8> data4) {
  return Guid{static_cast<uint8_t>(data1),       static_cast<uint8_t>(data1 >> 8),
              static_cast<uint8_t>(data1 >> 16), static_cast<uint8_t>(data1 >> 24),
              static_cast<uint8_t>(data2),       static_cast<uint8_t>(data2 >> 8),
              static_cast<uint8_t>(data3),       static_cast<uint8_t>(data3 >> 8),
              data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]};
}

// The 16 bytes at `offset`, or nullopt when they do not fit.
std::optional<Guid> ReadGuidAt(std::span<const uint8_t> data, size_t offset);

// Registry form without braces, upper-case: "8C8CE578-8A3D-4F1C-9935-896185C32DD3".
std::u16string FormatGuid(const Guid& guid);

// That form in either case, with or without braces; nullopt for anything else.
std::optional<Guid> ParseGuid(std::string_view text);

}  // namespace base
