// The running Windows as a test chooses it: Windows 10 x64 unless told otherwise.
#pragma once

#include <optional>
#include <string>

#include "platform/os_version.h"

namespace romwright::testing_support {

// Each query answers from public fields, so a test sets them before the code under test runs.
class FakeOsVersion : public platform::OsVersion {
 public:
  std::optional<uint16_t> architecture = 9;  // nullopt: GetNativeSystemInfo is not resolved
  platform::OsVersionRecord record{10, 0, 19045, platform::kVerPlatformWin32Nt, 0};
  bool basicFails = false;
  bool extendedFails = false;
  std::u16string systemFolder = u"C:\\Windows\\system32";
  platform::Win32Error systemFolderError = platform::kErrorSuccess;
  // Counts extended calls, including those made to fail.
  int extendedQueries = 0;

  bool NativeProcessorArchitecture(uint16_t& value) override {
    if (!architecture) return false;
    value = *architecture;
    return true;
  }
  // The basic form always reports servicePackMajor 0, whatever record holds, and each form can be
  // made to fail on its own.
  bool VersionEx(bool extended, platform::OsVersionRecord& out) override {
    if (extended) ++extendedQueries;
    if (extended ? extendedFails : basicFails) return false;
    out = record;
    if (!extended) out.servicePackMajor = 0;
    return true;
  }
  // An injected error returns before path is written, so the caller's string keeps its old value.
  platform::Win32Error SystemFolder(std::u16string& path) override {
    if (systemFolderError != platform::kErrorSuccess) return systemFolderError;
    path = systemFolder;
    return platform::kErrorSuccess;
  }
};

}  // namespace romwright::testing_support
