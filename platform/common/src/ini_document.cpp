#include "ini_document.h"

#include "base/text.h"

namespace platform::common {
namespace {

// "[name]": the text between '[' and the last ']'; nullopt when the line is no section header.
std::optional<std::u16string_view> SectionHeaderName(std::u16string_view trimmedLine) {
  if (trimmedLine.empty() || trimmedLine.front() != u'[') return std::nullopt;
  const size_t close = trimmedLine.rfind(u']');
  if (close == std::u16string_view::npos || close == 0) return std::nullopt;
  return trimmedLine.substr(1, close - 1);
}

IniKey ParseKeyLine(size_t lineIndex, std::u16string_view line) {
  IniKey key;
  key.line = lineIndex;
  const size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) {
    key.name = NormalizeName(line);
    return key;
  }
  key.name = NormalizeName(line.substr(0, equals));
  key.value = std::u16string(TrimProfileBlanks(UpToNul(line.substr(equals + 1))));
  key.valueUnit = equals + 1;
  return key;
}

}  // namespace

std::u16string_view NormalizeName(std::u16string_view name) { return TrimProfileBlanks(UpToNul(name)); }

IniDocument ParseIniDocument(std::span<const uint8_t> file) {
  IniDocument document;
  document.text = SplitIniText(file);
  const auto& lines = document.text.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view trimmed = TrimProfileBlanks(lines[i].text);
    if (trimmed.empty()) continue;
    if (const auto header = SectionHeaderName(trimmed)) {
      IniSection section;
      section.headerLine = i;
      section.lastLine = i;
      section.name = NormalizeName(*header);
      document.sections.push_back(std::move(section));
      continue;
    }
    if (document.sections.empty()) continue;  // before the first section: reachable by no name
    IniSection& section = document.sections.back();
    section.lastLine = i;
    section.keys.push_back(ParseKeyLine(i, lines[i].text));
  }
  return document;
}

const IniSection* FindSection(const IniDocument& document, std::u16string_view name) {
  for (const IniSection& section : document.sections) {
    if (base::EqualsIgnoreCase(section.name, name)) return &section;
  }
  return nullptr;
}

const IniKey* FindKey(const IniSection& section, std::u16string_view name) {
  for (const IniKey& key : section.keys) {
    if (base::EqualsIgnoreCase(key.name, name)) return &key;
  }
  return nullptr;
}

}  // namespace platform::common
