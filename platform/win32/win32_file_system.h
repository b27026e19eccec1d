// FileSystem on CreateFileW and friends.
#pragma once

#include "platform/files.h"

namespace platform::win32 {

class Win32FileSystem final : public FileSystem {
 public:
  Win32Error Open(const std::u16string& path, const OpenOptions& options, std::unique_ptr<File>& file) override;
  Win32Error Delete(const std::u16string& path) override;
  Win32Error CreateFolder(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  Win32Error GrantEveryoneFullAccess(const std::u16string& path) override;
};

}  // namespace platform::win32
