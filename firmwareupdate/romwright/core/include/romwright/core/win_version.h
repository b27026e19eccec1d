// The operating-system facts the run reads once at start: processor class and Windows version,
// and the two flags derived from them.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/os_version.h"

namespace romwright {

class CWinVersion {
 public:
  // Processor classes.
  static constexpr uint32_t kProcessorUnknown = 0;
  static constexpr uint32_t kProcessorX86 = 1;
  static constexpr uint32_t kProcessor64Bit = 2;

  explicit CWinVersion(platform::OsVersion& os);
  virtual ~CWinVersion() = default;

  // From GetNativeSystemInfo: architecture 0 gives x86; 6, 9 and 10 give 64-bit; anything else,
  // or no such function, gives unknown.
  uint32_t processorClass() const { return processorClass_; }
  uint32_t major() const { return major_; }
  uint32_t minor() const { return minor_; }
  uint32_t build() const { return build_; }
  // 0 when only the basic version record was available.
  uint32_t servicePackMajor() const { return servicePackMajor_; }

 private:
  uint32_t processorClass_ = kProcessorUnknown;
  uint32_t major_ = 0;
  uint32_t minor_ = 0;
  uint32_t build_ = 0;
  uint32_t servicePackMajor_ = 0;
};

// Major above 6, or 6 with minor above 1.
bool IsWindows8OrLater(const CWinVersion& version);

// "wpeutil.exe" exists in the system folder.
bool IsWindowsPE(platform::OsVersion& os, platform::FileSystem& files);

}  // namespace romwright
