// IniProfile on the private-profile calls.
#pragma once

#include "platform/ini_profile.h"

namespace platform::win32 {

class Win32IniProfile final : public IniProfile {
 public:
  uint32_t GetInt(const std::u16string& section, const std::u16string& key, int32_t defaultValue,
                  const std::u16string& file) override;
  uint32_t GetString(const std::u16string& section, const std::u16string& key, const std::u16string& defaultValue,
                     uint32_t bufferSize, std::u16string& value, const std::u16string& file) override;
  bool WriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                   const std::u16string& file) override;
};

}  // namespace platform::win32
