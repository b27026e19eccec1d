// IniProfile with Windows' rules (ini_engine.h) over any FileSystem: each call reads the whole
// file, and a change rewrites it whole. A bare file name (no folder, no drive) is looked up in
// the Windows folder, as the profile calls do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/ini_profile.h"

namespace platform::common {

class EmulatedIniProfile final : public IniProfile {
 public:
  EmulatedIniProfile(FileSystem& files, std::u16string windowsFolder);

  uint32_t GetInt(const std::u16string& section, const std::u16string& key, int32_t defaultValue,
                  const std::u16string& file) override;
  uint32_t GetString(const std::u16string& section, const std::u16string& key, const std::u16string& defaultValue,
                     uint32_t bufferSize, std::u16string& value, const std::u16string& file) override;
  bool WriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                   const std::u16string& file) override;

  // The path the calls use for `file`.
  std::u16string ResolvePath(const std::u16string& file) const;

 private:
  enum class FileState { Read, Missing, Unreadable };
  FileState ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& bytes);
  bool WriteWholeFile(const std::u16string& path, const std::vector<uint8_t>& bytes);

  FileSystem& files_;
  std::u16string windowsFolder_;
};

}  // namespace platform::common
