// UTF-16 text helpers. All program text is std::u16string on every platform; code-unit
// limits are counted in char16_t.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; nothing throws.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

// Windows-1252-free "ANSI" view used for 8-bit texts of the system (settings file, passwords):
// each byte is one code unit (Latin-1).
std::u16string FromLatin1(std::string_view bytes);

// Upper-casing of the kind Windows applies when it compares names without case
// (ASCII and Latin-1 letters).
char16_t ToUpper(char16_t c);
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// Trims blanks and tabs at both ends.
std::u16string_view TrimBlanks(std::u16string_view text);

}  // namespace base
