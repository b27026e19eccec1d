// Package bytes written by hand for the reader's tests, independently of tools/mkpackage, so that
// a mistake shared by the writer and the reader still shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file_system.h"
#include "platform/files.h"

namespace unpacker::testing {

inline void AppendUtf16(std::vector<uint8_t>& out, std::u16string_view text) {
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

inline std::vector<uint8_t> Utf16(std::u16string_view text) {
  std::vector<uint8_t> out;
  AppendUtf16(out, text);
  return out;
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void AppendU64(std::vector<uint8_t>& out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline constexpr uint8_t kMagic[16] = {0xCF, 0xE5, 0x17, 0xB7, 0x2F, 0x3D, 0x46, 0xE2,
                                       0x98, 0x23, 0x87, 0xE8, 0xDE, 0xBE, 0x44, 0xE0};

inline void AppendMagic(std::vector<uint8_t>& out) { out.insert(out.end(), kMagic, kMagic + 16); }

// A package: header, `text` (the text area and volumes, as stored), trailing magic.
inline std::vector<uint8_t> Package(const std::vector<uint8_t>& text, int32_t volumeCount = 1,
                                    uint32_t version = 2) {
  std::vector<uint8_t> out;
  AppendMagic(out);
  AppendU32(out, version);
  out.resize(out.size() + 12, 0);
  AppendU32(out, static_cast<uint32_t>(volumeCount));
  AppendU64(out, 44 + text.size() + 16);
  out.insert(out.end(), text.begin(), text.end());
  AppendMagic(out);
  return out;
}

// The text area of a typical package followed by one volume of `volume` bytes.
inline std::vector<uint8_t> TypicalText(const std::vector<uint8_t>& volume) {
  std::vector<uint8_t> text = Utf16(
      u"Romwright_1.cab\nC:\\fwpkg\nFirmware Update\nSKU1\n#\nPCI\\VEN_8086\n##\n"
      u"<p>en</p>\n###\n<p>ja</p>\n###\n<p>fr</p>\n###\n");
  const std::string size = std::to_string(volume.size());
  for (char c : size) AppendUtf16(text, std::u16string(1, static_cast<char16_t>(c)));
  AppendUtf16(text, u"\n");
  text.insert(text.end(), volume.begin(), volume.end());
  return text;
}

// `bytes` as the only file of a memory file system, opened for reading.
class FileOver {
 public:
  explicit FileOver(std::vector<uint8_t> bytes) {
    files_.SetFile(kPath, std::move(bytes));
    platform::OpenOptions options;
    files_.Open(kPath, options, file_);
  }
  platform::File& file() { return *file_; }

 private:
  static constexpr const char16_t* kPath = u"C:\\unpacker.exe";
  fakes::MemoryFileSystem files_;
  std::unique_ptr<platform::File> file_;
};

}  // namespace unpacker::testing
