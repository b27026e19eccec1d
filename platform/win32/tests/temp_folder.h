// A fresh folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "win32_api.h"

namespace platform::win32::testing {

class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    static unsigned counter = 0;
    const std::wstring name = std::wstring(temp) + L"romwright-win32-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++counter);
    CreateDirectoryW(name.c_str(), nullptr);
    path_ = std::u16string(name.begin(), name.end());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(std::wstring(path_.begin(), path_.end())), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::u16string& path() const { return path_; }
  std::u16string operator/(const std::u16string& name) const { return path_ + u"\\" + name; }

 private:
  std::u16string path_;
};

// GetFileAttributesW's answer: `path` names a folder.
inline bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace platform::win32::testing
