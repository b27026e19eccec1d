// What the core's tests share: the fakes wired together, and readers for the files they write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_resources.h"
#include "fake_system.h"
#include "fake_user_interface.h"
#include "memory_file_system.h"
#include "platform/command_line.h"
#include "platform/common/emulated_ini_profile.h"
#include "romwright/core/log.h"

namespace romwright::testing_support {

// Splits at blanks; enough for command lines without quotes.
class BlankCommandLineSplitter : public platform::CommandLineSplitter {
 public:
  bool fail = false;
  bool Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) override;
};

std::vector<uint8_t> ReadFileBytes(platform::FileSystem& files, const std::u16string& path);
bool WriteFileBytes(platform::FileSystem& files, const std::u16string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(std::string_view text);

// The text of a UTF-16LE log file after its byte-order mark, split at "\r\n" (without the empty
// piece after the last line end).
std::vector<std::u16string> LogFileLines(const std::vector<uint8_t>& bytes);
// The same lines without their 20-unit timestamp.
std::vector<std::u16string> LogTexts(const std::vector<uint8_t>& bytes);

inline constexpr char16_t kTestLogPath[] = u"C:\\Logs\\Romwright.log";
inline constexpr char16_t kTestSettingsPath[] = u"C:\\Temp\\Romwright.ini";

// The ports and a log opened at kTestLogPath with level 2 (unless a test opens it otherwise).
struct CoreFakes {
  CoreFakes();

  std::vector<std::u16string> LoggedTexts() { return LogTexts(ReadFileBytes(files, kTestLogPath)); }

  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  fakes::FakeResources resources;
  fakes::FakeUserInterface ui;
  platform::common::EmulatedIniProfile ini{files, u"C:\\Windows"};
  BlankCommandLineSplitter commandLine;
  std::vector<uint32_t> sleeps;
  CLog log{files, system, [this](uint32_t ms) { sleeps.push_back(ms); }};
};

}  // namespace romwright::testing_support
