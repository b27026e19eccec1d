// The rules of Windows' private profile calls (GetPrivateProfileIntW, GetPrivateProfileStringW,
// WritePrivateProfileStringW) applied to a file's bytes, so that every backend and test reads and
// writes settings files exactly as Windows does.
//
// Reading: the encoding comes from the byte-order mark (FF FE UTF-16LE, FE FF UTF-16BE,
// EF BB BF UTF-8), otherwise the file is ANSI and each byte is one Latin-1 character. A line
// ends at CR, LF or CR LF. "[name]" opens a section (blanks inside the brackets trimmed, text
// after the last ']' ignored); lines before the first section belong to none. "name=value"
// is a key, blanks trimmed around both; a line without '=' is a key without a value. Section
// and key names compare without case, the first section and the first key of a name win.
// There are no comments: ";x=1" is simply a key named ";x".
//
// Writing keeps the file byte for byte except for the one change, in the file's encoding and
// line endings: a value is replaced in place, a missing key goes after the last line of its
// section, a missing section is appended at the end. A new file is ANSI with CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::common {

// GetPrivateProfileStringW on `file` (empty for a missing file): the key's value, or else the
// default with its trailing blanks removed, with one pair of surrounding quotes (" or ')
// removed, cut to bufferSize - 1 code units. Returns the number of units in `value`.
uint32_t ReadProfileString(std::span<const uint8_t> file, std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue, uint32_t bufferSize, std::u16string& value);

// GetPrivateProfileIntW on `file`: the value read into a 30-unit buffer and converted by
// ParseProfileNumber; `defaultValue` when the key is missing or its value is empty.
uint32_t ReadProfileInt(std::span<const uint8_t> file, std::u16string_view section, std::u16string_view key,
                        int32_t defaultValue);

// RtlUnicodeStringToInteger with base 0, as GetPrivateProfileIntW uses it: leading characters
// up to ' ' skipped, one '+' or '-', prefix "0x" (hex), "0o" (octal) or "0b" (binary), digits
// up to the first one that does not belong; overflow wraps modulo 2^32; no digits gives 0.
uint32_t ParseProfileNumber(std::u16string_view text);

// The default value as GetPrivateProfileStringW uses it: trailing ' ' removed.
std::u16string_view TrimDefaultValue(std::u16string_view defaultValue);

enum class ProfileEdit { Unchanged, Changed };

// WritePrivateProfileStringW's change to `file` (empty for a new file). Leading blanks of the
// value are dropped; an equal value leaves the file untouched (Unchanged: nothing to write).
ProfileEdit WriteProfileString(std::vector<uint8_t>& file, std::u16string_view section, std::u16string_view key,
                               std::u16string_view value);

}  // namespace platform::common
