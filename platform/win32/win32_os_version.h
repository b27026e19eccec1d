// The running Windows: GetNativeSystemInfo (looked up by name), GetVersionExW and
// GetSystemDirectoryW.
#pragma once

#include "platform/os_version.h"

namespace platform::win32 {

class Win32OsVersion final : public OsVersion {
 public:
  bool NativeProcessorArchitecture(uint16_t& architecture) override;
  bool VersionEx(bool extended, OsVersionRecord& record) override;
  Win32Error SystemFolder(std::u16string& path) override;
};

}  // namespace platform::win32
