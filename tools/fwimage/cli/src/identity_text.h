// The firmware identity's text formats, for showing what an image carries the way the program
// shows it ("V%u.%02XL%02X", "%04X", "%c%c%c%c%c%05u", ...).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fwimage {

// Version bytes major, minor, level, suffix, M number, and the build.
std::string FormatBiosVersion(std::span<const uint8_t, 5> version, uint16_t build);
std::string FormatEcVersion(std::span<const uint8_t, 5> version);
std::string FormatSver(uint16_t sver);
std::string FormatSerial(std::span<const uint8_t, 8> serial);
std::string FormatModel(std::string_view model);
std::string FormatBatteryVersion(const std::array<uint16_t, 4>& words);
std::string FormatUsbPdVersion(uint64_t value);
// 0x%0*X
std::string HexValue(uint64_t value, int digits = 0);
// Printable ASCII up to the first NUL.
std::string AsciiField(std::span<const uint8_t> bytes);

}  // namespace fwimage
