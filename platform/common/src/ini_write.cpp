#include <span>

#include "ini_document.h"
#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

size_t UnitSize(const IniText& text) {
  return text.encoding == IniEncoding::Utf16Le || text.encoding == IniEncoding::Utf16Be ? 2 : 1;
}

// Byte offset just after the line's first '='. '=' is one unit in every encoding, and in UTF-8
// and ANSI no other byte of a line can be 0x3D, so the raw bytes are searched directly.
size_t OffsetAfterEquals(std::span<const uint8_t> file, const IniText& text, const IniLine& line, size_t unitIndex) {
  const size_t unit = UnitSize(text);
  if (unit == 2) return line.begin + (unitIndex + 1) * 2;
  size_t offset = line.begin;
  while (offset < line.end && file[offset] != '=') ++offset;
  return offset + 1;
}

void Splice(std::vector<uint8_t>& file, size_t begin, size_t end, const std::vector<uint8_t>& bytes) {
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(begin), file.begin() + static_cast<std::ptrdiff_t>(end));
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(begin), bytes.begin(), bytes.end());
}

void ReplaceValue(std::vector<uint8_t>& file, const IniText& text, const IniKey& key, std::u16string_view value) {
  const IniLine& line = text.lines[key.line];
  if (key.value) {
    Splice(file, OffsetAfterEquals(file, text, line, key.valueUnit - 1), line.end, EncodeIniText(value, text.encoding));
    return;
  }
  // A line without '=': the name stays, the value goes after it.
  // Trailing blanks are single units, so they can be counted off the end of the raw line.
  const std::u16string_view content = line.text;
  size_t blanks = 0;
  while (blanks < content.size() && IsProfileBlank(content[content.size() - 1 - blanks])) ++blanks;
  const size_t offset = line.end - blanks * UnitSize(text);
  Splice(file, offset, line.end, EncodeIniText(std::u16string(u"=") + std::u16string(value), text.encoding));
}

// Inserts whole lines after `line`, or at the end of the text when there is none.
void InsertLines(std::vector<uint8_t>& file, const IniText& text, const IniLine* line, std::u16string lines) {
  if (!line && !text.lines.empty()) line = &text.lines.back();
  const size_t offset = line ? line->next : text.textEnd;
  if (line && line->next == line->end) lines.insert(0, text.lineEnding);  // the file ends mid-line
  const std::vector<uint8_t> bytes = EncodeIniText(lines, text.encoding);
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin(), bytes.end());
}

std::u16string_view WithoutLeadingBlanks(std::u16string_view value) {
  size_t first = 0;
  while (first < value.size() && IsProfileBlank(value[first])) ++first;
  return value.substr(first);
}

}  // namespace

ProfileEdit WriteProfileString(std::vector<uint8_t>& file, std::u16string_view section, std::u16string_view key,
                               std::u16string_view value) {
  const IniDocument document = ParseIniDocument(file);
  const IniText& text = document.text;
  const std::u16string_view sectionName = NormalizeName(section);
  const std::u16string_view keyName = NormalizeName(key);
  value = WithoutLeadingBlanks(UpToNul(value));
  const std::u16string keyLine = std::u16string(keyName) + u"=" + std::u16string(value) + text.lineEnding;

  const IniSection* found = FindSection(document, sectionName);
  if (!found) {
    const std::u16string header = u"[" + std::u16string(sectionName) + u"]" + text.lineEnding;
    InsertLines(file, text, nullptr, header + keyLine);
    return ProfileEdit::Changed;
  }
  const IniKey* entry = FindKey(*found, keyName);
  if (!entry) {
    InsertLines(file, text, &text.lines[found->lastLine], keyLine);
    return ProfileEdit::Changed;
  }
  if (entry->value && *entry->value == value) return ProfileEdit::Unchanged;
  ReplaceValue(file, text, *entry, value);
  return ProfileEdit::Changed;
}

}  // namespace platform::common
