// A System with fixed folders, a fixed clock, a settable last error and canned message texts.
#pragma once

#include <map>
#include <string>

#include "platform/system.h"

namespace fakes {

class FakeSystem : public platform::System {
 public:
  std::u16string tempFolder = u"C:\\Users\\User\\AppData\\Local\\Temp\\";
  std::u16string commonAppDataFolder = u"C:\\ProgramData";
  std::u16string currentFolder = u"C:\\Users\\User";
  std::u16string programPath = u"C:\\Korvelant\\Romwright.exe";
  std::u16string commandLine = u"Romwright.exe";
  platform::LocalTime now{2026, 12, 12, 14, 30, 5, 0};
  uint16_t dayOfWeek = 6;
  uint64_t performanceCounter = 0x0123456789ABCDEFull;
  platform::Win32Error performanceCounterError = 0;  // a failing QueryPerformanceCounter
  // Sleep records instead of waiting.
  uint64_t sleptMilliseconds = 0;
  // %NAME% -> value for ExpandEnvironment.
  std::map<std::u16string, std::u16string> environment;
  // Texts for MessageText; a code without one gets "System error <code>.\r\n".
  std::map<platform::Win32Error, std::u16string> messages;
  // A nonzero value makes the folder queries fail with it.
  platform::Win32Error folderError = 0;

  platform::Win32Error TempFolder(std::u16string& path) override;
  platform::Win32Error CommonAppDataFolder(std::u16string& path) override;
  platform::Win32Error CurrentFolder(std::u16string& path) override;
  platform::Win32Error ExpandEnvironment(const std::u16string& text, std::u16string& expanded) override;
  platform::Win32Error ProgramPath(std::u16string& path) override;
  std::u16string CommandLine() override { return commandLine; }
  platform::LocalTime Now() override { return now; }
  platform::LocalTime NowUtc(uint16_t& day) override {
    day = dayOfWeek;
    return now;
  }
  platform::Win32Error PerformanceCounter(uint64_t& counter) override {
    counter = performanceCounter;
    return performanceCounterError;
  }
  void Sleep(uint32_t milliseconds) override { sleptMilliseconds += milliseconds; }
  std::u16string MessageText(platform::Win32Error code) override;
  platform::Win32Error LastError() override { return lastError_; }
  void SetLastError(platform::Win32Error code) override { lastError_ = code; }

 private:
  platform::Win32Error Folder(const std::u16string& value, std::u16string& path);

  platform::Win32Error lastError_ = 0;
};

}  // namespace fakes
