// INI profile files with the semantics of GetPrivateProfileIntW, GetPrivateProfileStringW and
// WritePrivateProfileStringW (section and key names without case, blanks trimmed, one pair of
// quotes removed, numbers read like the Windows call, the file kept in its encoding).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class IniProfile {
 public:
  virtual ~IniProfile() = default;
  // GetPrivateProfileIntW: the value's leading decimal (or "0x" hexadecimal) number, with an
  // optional minus; `defaultValue` when the key or file is missing.
  virtual uint32_t GetInt(const std::u16string& section, const std::u16string& key, int32_t defaultValue,
                          const std::u16string& file) = 0;
  // GetPrivateProfileStringW with a buffer of `bufferSize` code units (terminator included).
  // Returns the number of code units copied, not counting the terminator; a value that does
  // not fit is cut to bufferSize - 1 units, as Windows does.
  virtual uint32_t GetString(const std::u16string& section, const std::u16string& key,
                             const std::u16string& defaultValue, uint32_t bufferSize, std::u16string& value,
                             const std::u16string& file) = 0;
  // WritePrivateProfileStringW with a key and a value (creates file, section or key as needed).
  virtual bool WriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                           const std::u16string& file) = 0;
};

}  // namespace platform
