// What the update program asks about the running Windows: the processor architecture
// (GetNativeSystemInfo, looked up by name), the version records of GetVersionExW and the system
// folder (GetSystemDirectoryW).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

// OSVERSIONINFOEXW fields the program reads.
struct OsVersionRecord {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platformId = 0;        // VER_PLATFORM_WIN32_NT is 2
  uint16_t servicePackMajor = 0;  // only in the extended record
};

inline constexpr uint32_t kVerPlatformWin32Nt = 2;

class OsVersion {
 public:
  virtual ~OsVersion() = default;

  // GetNativeSystemInfo's wProcessorArchitecture (0 x86, 9 x64, 12 ARM64, ...). False when the
  // function cannot be resolved in kernel32.dll.
  virtual bool NativeProcessorArchitecture(uint16_t& architecture) = 0;

  // GetVersionExW with the basic record (`extended` false) or the extended one. False when the
  // call fails; the record is then untouched.
  virtual bool VersionEx(bool extended, OsVersionRecord& record) = 0;

  // GetSystemDirectoryW: no trailing backslash.
  virtual Win32Error SystemFolder(std::u16string& path) = 0;
};

}  // namespace platform
