#include "ini_text.h"

#include "base/text.h"

namespace platform::common {
namespace {

struct Layout {
  IniEncoding encoding;
  size_t bomSize;
};

Layout DetectLayout(std::span<const uint8_t> file) {
  if (file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF) return {IniEncoding::Utf8, 3};
  if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE) return {IniEncoding::Utf16Le, 2};
  if (file.size() >= 2 && file[0] == 0xFE && file[1] == 0xFF) return {IniEncoding::Utf16Be, 2};
  return {IniEncoding::Ansi, 0};
}

size_t UnitSize(IniEncoding encoding) {
  return encoding == IniEncoding::Utf16Le || encoding == IniEncoding::Utf16Be ? 2 : 1;
}

char16_t UnitAt(std::span<const uint8_t> file, size_t offset, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::Utf16Le:
      return static_cast<char16_t>(file[offset] | (file[offset + 1] << 8));
    case IniEncoding::Utf16Be:
      return static_cast<char16_t>((file[offset] << 8) | file[offset + 1]);
    default:
      return file[offset];
  }
}

std::u16string DecodeLine(std::span<const uint8_t> bytes, IniEncoding encoding) {
  if (encoding == IniEncoding::Utf8) {
    return base::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::u16string text;
  const size_t unit = UnitSize(encoding);
  text.reserve(bytes.size() / unit);
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) text.push_back(UnitAt(bytes, i, encoding));
  return text;
}

}  // namespace

IniText SplitIniText(std::span<const uint8_t> file) {
  const Layout layout = DetectLayout(file);
  const size_t unit = UnitSize(layout.encoding);
  IniText text;
  text.encoding = layout.encoding;
  text.textBegin = layout.bomSize;
  text.textEnd = layout.bomSize + (file.size() - layout.bomSize) / unit * unit;
  bool endingSeen = false;

  size_t offset = text.textBegin;
  while (offset < text.textEnd) {
    IniLine line;
    line.begin = offset;
    while (offset < text.textEnd) {
      const char16_t c = UnitAt(file, offset, layout.encoding);
      if (c == u'\r' || c == u'\n') break;
      offset += unit;
    }
    line.end = offset;
    if (offset < text.textEnd) {
      const bool carriageReturn = UnitAt(file, offset, layout.encoding) == u'\r';
      offset += unit;
      const bool pair = carriageReturn && offset < text.textEnd && UnitAt(file, offset, layout.encoding) == u'\n';
      if (pair) offset += unit;
      if (!endingSeen) text.lineEnding = pair ? u"\r\n" : (carriageReturn ? u"\r" : u"\n");
      endingSeen = true;
    }
    line.next = offset;
    line.text = DecodeLine(file.subspan(line.begin, line.end - line.begin), layout.encoding);
    text.lines.push_back(std::move(line));
  }
  return text;
}

std::vector<uint8_t> EncodeIniText(std::u16string_view text, IniEncoding encoding) {
  std::vector<uint8_t> bytes;
  switch (encoding) {
    case IniEncoding::Ansi:
      for (char16_t c : text) bytes.push_back(c <= 0xFF ? static_cast<uint8_t>(c) : uint8_t{'?'});
      break;
    case IniEncoding::Utf8: {
      const std::string utf8 = base::ToUtf8(text);
      bytes.assign(utf8.begin(), utf8.end());
      break;
    }
    case IniEncoding::Utf16Le:
      for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
      }
      break;
    case IniEncoding::Utf16Be:
      for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c >> 8));
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      }
      break;
  }
  return bytes;
}

std::u16string_view TrimProfileBlanks(std::u16string_view text) {
  size_t first = 0;
  while (first < text.size() && IsProfileBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsProfileBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace platform::common
