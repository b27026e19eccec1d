#include "ini_document.h"
#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

// GetPrivateProfileIntW reads the value through a buffer of this many units.
constexpr uint32_t kIntBufferSize = 30;

std::u16string_view WithoutQuotes(std::u16string_view text) {
  if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

uint32_t CopyToBuffer(std::u16string_view text, uint32_t bufferSize, std::u16string& value) {
  if (bufferSize == 0) {
    value.clear();
    return 0;
  }
  text = WithoutQuotes(UpToNul(text));
  value.assign(text.substr(0, bufferSize - 1));
  return static_cast<uint32_t>(value.size());
}

}  // namespace

std::u16string_view TrimDefaultValue(std::u16string_view defaultValue) {
  defaultValue = UpToNul(defaultValue);
  size_t end = defaultValue.size();
  while (end > 0 && defaultValue[end - 1] == u' ') --end;
  return defaultValue.substr(0, end);
}

uint32_t ReadProfileString(std::span<const uint8_t> file, std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue, uint32_t bufferSize, std::u16string& value) {
  const IniDocument document = ParseIniDocument(file);
  if (const IniSection* found = FindSection(document, NormalizeName(section))) {
    if (const IniKey* entry = FindKey(*found, NormalizeName(key)); entry && entry->value) {
      return CopyToBuffer(*entry->value, bufferSize, value);
    }
  }
  return CopyToBuffer(TrimDefaultValue(defaultValue), bufferSize, value);
}

uint32_t ReadProfileInt(std::span<const uint8_t> file, std::u16string_view section, std::u16string_view key,
                        int32_t defaultValue) {
  std::u16string text;
  if (ReadProfileString(file, section, key, u"", kIntBufferSize, text) == 0) {
    return static_cast<uint32_t>(defaultValue);
  }
  return ParseProfileNumber(text);
}

uint32_t ParseProfileNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] <= u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == u'0') {
    const char16_t prefix = text[i + 1];
    base = prefix == u'x' ? 16 : prefix == u'o' ? 8 : prefix == u'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  uint32_t total = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    uint32_t digit = 36;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'A' && c <= u'Z') digit = c - u'A' + 10;
    if (c >= u'a' && c <= u'z') digit = c - u'a' + 10;
    if (digit >= base) break;
    total = total * base + digit;  // wraps like the system's ULONG arithmetic
  }
  return negative ? 0u - total : total;
}

}  // namespace platform::common
