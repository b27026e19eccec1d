#include "win32_ini_profile.h"

#include <vector>

#include "win32_api.h"

namespace platform::win32 {

uint32_t Win32IniProfile::GetInt(const std::u16string& section, const std::u16string& key, int32_t defaultValue,
                                 const std::u16string& file) {
  return GetPrivateProfileIntW(Wide(section), Wide(key), defaultValue, Wide(file));
}

uint32_t Win32IniProfile::GetString(const std::u16string& section, const std::u16string& key,
                                    const std::u16string& defaultValue, uint32_t bufferSize, std::u16string& value,
                                    const std::u16string& file) {
  // The caller's buffer size is part of the behaviour (values are cut to it), so it is passed as is.
  std::vector<wchar_t> buffer(bufferSize == 0 ? 1 : bufferSize, L'\0');
  const DWORD copied =
      GetPrivateProfileStringW(Wide(section), Wide(key), Wide(defaultValue), buffer.data(), bufferSize, Wide(file));
  value = FromWide(buffer.data(), copied < buffer.size() ? copied : buffer.size() - 1);
  return copied;
}

bool Win32IniProfile::WriteString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& value, const std::u16string& file) {
  return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(file)) != FALSE;
}

}  // namespace platform::win32
