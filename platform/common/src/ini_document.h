// The sections and keys of a profile file, as the profile calls see them, with the line each
// came from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini_text.h"

namespace platform::common {

struct IniKey {
  size_t line = 0;
  std::u16string name;                 // trimmed, up to a NUL
  std::optional<std::u16string> value;  // trimmed, up to a NUL; none without '='
  size_t valueUnit = 0;                // index in the line's text just after '='
};

struct IniSection {
  size_t headerLine = 0;
  size_t lastLine = 0;  // the last non-blank line that belongs to the section
  std::u16string name;
  std::vector<IniKey> keys;
};

struct IniDocument {
  IniText text;
  std::vector<IniSection> sections;
};

IniDocument ParseIniDocument(std::span<const uint8_t> file);

// The first section of that name (trimmed, without case), or nullptr.
const IniSection* FindSection(const IniDocument& document, std::u16string_view name);
// The first key of that name in the section, or nullptr.
const IniKey* FindKey(const IniSection& section, std::u16string_view name);

// A section or key name as the calls take it: up to a NUL, blanks trimmed.
std::u16string_view NormalizeName(std::u16string_view name);

}  // namespace platform::common
