// Facts and services of the running Windows system that the programs ask for: well-known
// folders, environment expansion, the program's own path and command line, local time and the
// system's message texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

struct LocalTime {  // SYSTEMTIME fields that the programs use
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class System {
 public:
  virtual ~System() = default;
  // GetTempPathW: ends with a backslash.
  virtual Win32Error TempFolder(std::u16string& path) = 0;
  // SHGetFolderPathW(CSIDL_COMMON_APPDATA): no trailing backslash.
  virtual Win32Error CommonAppDataFolder(std::u16string& path) = 0;
  // GetCurrentDirectoryW.
  virtual Win32Error CurrentFolder(std::u16string& path) = 0;
  // ExpandEnvironmentStringsW: %NAME% replaced when defined, left as is otherwise.
  virtual Win32Error ExpandEnvironment(const std::u16string& text, std::u16string& expanded) = 0;
  // GetModuleFileNameW(nullptr).
  virtual Win32Error ProgramPath(std::u16string& path) = 0;
  // GetCommandLineW.
  virtual std::u16string CommandLine() = 0;
  // GetLocalTime.
  virtual LocalTime Now() = 0;
  // GetSystemTime (UTC), with the day of the week as SYSTEMTIME has it (0 = Sunday).
  virtual LocalTime NowUtc(uint16_t& dayOfWeek) = 0;
  // QueryPerformanceCounter: 0 with the count, or the error of a failed query.
  virtual Win32Error PerformanceCounter(uint64_t& counter) = 0;
  // Sleep.
  virtual void Sleep(uint32_t milliseconds) = 0;
  // FormatMessageW(FROM_SYSTEM | IGNORE_INSERTS, neutral language): the text ends with "\r\n"
  // as Windows' texts do; empty when there is none.
  virtual std::u16string MessageText(Win32Error code) = 0;
  // GetLastError/SetLastError of the calling thread, for code that keeps it for its caller.
  virtual Win32Error LastError() = 0;
  virtual void SetLastError(Win32Error code) = 0;
};

}  // namespace platform
