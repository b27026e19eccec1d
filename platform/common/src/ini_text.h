// A profile file cut into lines: each line's decoded text and where its bytes lie, so that a
// change can be spliced into the original bytes without touching the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::common {

enum class IniEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

struct IniLine {
  size_t begin = 0;  // byte offset of the line's first unit
  size_t end = 0;    // byte offset just past its content, before the line ending
  size_t next = 0;   // byte offset of the next line (== end when the file ends without one)
  std::u16string text;
};

struct IniText {
  IniEncoding encoding = IniEncoding::Ansi;
  size_t textBegin = 0;  // after the byte-order mark
  size_t textEnd = 0;    // after the last whole code unit (an odd UTF-16 byte stays outside)
  std::vector<IniLine> lines;
  std::u16string lineEnding = u"\r\n";  // the file's first line ending, CR LF if it has none
};

IniText SplitIniText(std::span<const uint8_t> file);

// Text in the file's encoding; characters that ANSI (Latin-1 here) cannot hold become '?'.
std::vector<uint8_t> EncodeIniText(std::u16string_view text, IniEncoding encoding);

// The blanks that the profile calls trim: tab, LF, VT, FF, CR, blank and ^Z.
inline bool IsProfileBlank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A; }

std::u16string_view TrimProfileBlanks(std::u16string_view text);

// Names and values are C strings on Windows: everything from a NUL on is not there.
std::u16string_view UpToNul(std::u16string_view text);

}  // namespace platform::common
