/*
 * Formats version, serial, model and other identity fields as text with printf-style patterns,
 * padding numbers to fixed widths.
 */
#include "identity_text.h"

#include <cstdio>

namespace fwimage {
namespace {

template <typename... Args>
std::string Print(const char* format, Args... args) {
  // snprintf cuts any output past 95 characters and still ends it with a NUL.
  char text[96];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

std::string FormatBiosVersion(std::span<const uint8_t, 5> version, uint16_t build) {
  // Example: bytes {2, 0x12, 0x15, 'A', 0x90} with build 0x1234 give "V2.12L15A M90-1234". Bytes
  // {1, 0x00, 0x11, 0, 0} give "V1.00L11", because a zero suffix is left out and the M part needs
  // an M number of at least 0x10.
  std::string text = Print("V%u.%02XL%02X", unsigned{version[0]}, unsigned{version[1]}, unsigned{version[2]});
  if (version[3] != 0) text += static_cast<char>(version[3]);
  if (version[4] >= 0x10) text += Print(" M%02X-%04X", unsigned{version[4]}, unsigned{build});
  return text;
}

std::string FormatEcVersion(std::span<const uint8_t, 5> version) {
  // Unlike the BIOS form, the major is printed in hex and a space suffix is dropped as well.
  std::string text = Print("V%X.%02XL%02X", unsigned{version[0]}, unsigned{version[1]}, unsigned{version[2]});
  if (version[3] != 0 && version[3] != ' ') text += static_cast<char>(version[3]);
  if (version[4] >= 0x10) text += Print(" M%02X", unsigned{version[4]});
  return text;
}

std::string FormatSver(uint16_t sver) { return sver == 0 ? "----" : Print("%04X", unsigned{sver}); }

std::string FormatSerial(std::span<const uint8_t, 8> serial) {
  // The last three bytes form a little-endian number. The result is empty when the first byte is
  // 0xFF or the number needs more than five digits. Example: "KVLSN" with 42 gives "KVLSN00042".
  const unsigned number = serial[5] | serial[6] << 8 | serial[7] << 16;
  if (serial[0] == 0xFF || number > 99999) return "";
  return Print("%c%c%c%c%c%05u", serial[0], serial[1], serial[2], serial[3], serial[4], number);
}

std::string FormatModel(std::string_view model) {
  // Inserts a dash after the first two characters, so "KV1401" becomes "KV-1401".
  if (model.size() <= 1) return std::string(model);
  std::string text(model.substr(0, 2));
  text += '-';
  text += model.substr(2);
  return text;
}

std::string FormatBatteryVersion(const std::array<uint16_t, 4>& words) {
  if (words[0] == 0xFFFF && words[1] == 0xFFFF && words[2] == 0xFFFF && words[3] == 0xFFFF) return "----.----.----.----";
  return Print("%04X.%04X.%04X.%04X", unsigned{words[0]}, unsigned{words[1]}, unsigned{words[2]}, unsigned{words[3]});
}

std::string FormatUsbPdVersion(uint64_t value) {
  if (value == 0) return "";
  // Fields print in the order byte 1, byte 0, bytes 5..7, byte 4; bytes 2 and 3 are not shown.
  return Print("%02X.%02X.%06X.%02X", static_cast<unsigned>(value >> 8 & 0xFF), static_cast<unsigned>(value & 0xFF),
               static_cast<unsigned>(value >> 40 & 0xFFFFFF), static_cast<unsigned>(value >> 32 & 0xFF));
}

std::string HexValue(uint64_t value, int digits) {
  // With digits 0 there is no padding, so 0x100 prints as "0x100".
  return Print("0x%0*llX", digits, static_cast<unsigned long long>(value));
}

std::string AsciiField(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    if (byte == 0) break;
    // Non-printable bytes show as '?' so the line stays readable.
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  return text;
}

}  // namespace fwimage
