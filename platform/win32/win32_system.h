// System facts and services from kernel32 and shell32.
#pragma once

#include "platform/system.h"

namespace platform::win32 {

class Win32System final : public System {
 public:
  Win32Error TempFolder(std::u16string& path) override;
  Win32Error CommonAppDataFolder(std::u16string& path) override;
  Win32Error CurrentFolder(std::u16string& path) override;
  Win32Error ExpandEnvironment(const std::u16string& text, std::u16string& expanded) override;
  Win32Error ProgramPath(std::u16string& path) override;
  std::u16string CommandLine() override;
  LocalTime Now() override;
  LocalTime NowUtc(uint16_t& dayOfWeek) override;
  Win32Error PerformanceCounter(uint64_t& counter) override;
  void Sleep(uint32_t milliseconds) override;
  std::u16string MessageText(Win32Error code) override;
  Win32Error LastError() override;
  void SetLastError(Win32Error code) override;
};

}  // namespace platform::win32
