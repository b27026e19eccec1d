// The log of a whole run of the host program: where it goes, what reaches it at each level, its
// bytes, and how it survives a missing folder, a second run and a competing writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "log_file.h"
#include "romwright_paths.h"
#include "simulated_machine.h"

namespace e2e {
namespace {

std::vector<uint8_t> Utf16Le(const std::string& utf8) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : base::FromUtf8(utf8)) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

std::string Stamped(const std::string& text) { return std::string(kFixedTimestamp) + text + "\r\n"; }

ProgramResult RunRomwright(SimulatedMachine& machine, const std::vector<std::string>& arguments) {
  ProgramResult result = machine.Run(ROMWRIGHT_PROGRAM, arguments);
  EXPECT_TRUE(result.started) << ROMWRIGHT_PROGRAM;
  EXPECT_FALSE(result.timedOut);
  return result;
}

TEST(RomwrightLogE2eTest, DefaultRunWritesStartAndExitLinesToTheCommonLog) {
  SimulatedMachine machine;
  const ProgramResult result = RunRomwright(machine, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError.find("[Code="), std::string::npos) << result.standardError;  // no error box

  const LogFile log = ReadLogFile(machine.HostPath(kDefaultLog));
  ASSERT_TRUE(log.exists);
  std::vector<uint8_t> head{0xFF, 0xFE};
  for (uint8_t byte : Utf16Le(Stamped(kStartedLine) + Stamped(kVersionLine))) head.push_back(byte);
  ASSERT_GE(log.bytes.size(), head.size());
  EXPECT_EQ(std::vector<uint8_t>(log.bytes.begin(), log.bytes.begin() + head.size()), head);

  EXPECT_TRUE(log.EndsWithLineEnd());
  const std::vector<LogLine> lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  for (const LogLine& line : lines) EXPECT_EQ(line.timestamp, kFixedTimestamp) << line.text;
  EXPECT_EQ(lines.back().text, kExitZeroLine);
}

TEST(RomwrightLogE2eTest, LevelZeroCreatesNoLogAndNoLogFolder) {
  SimulatedMachine machine;
  EXPECT_EQ(RunRomwright(machine, {"LogLevel=0", "Foo=1"}).exitCode, 0);
  EXPECT_FALSE(machine.Exists(kCompanyFolder));
}

struct LevelCase {
  std::vector<std::string> arguments;
  std::string line;
  bool logged;
};

TEST(RomwrightLogE2eTest, CommandLineLinesReachTheLogOnlyAtDetailLevel) {
  const LevelCase cases[] = {
      {{"LogLevel=2", "Foo=1"}, "Unknown option 'Foo' ignored.", true},
      {{"Foo=1"}, "Unknown option 'Foo' ignored.", false},
      {{"loglevel=0x2", "Foo=1"}, "Unknown option 'Foo' ignored.", true},
      {{"LogLevel=2", "UseExternalRom=1"}, "Option 'UseExternalRom' cannot be used in command line", true},
      {{"LogLevel=2", "useexternalROM=1"}, "Option 'useexternalROM' cannot be used in command line", true},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.arguments.back() + " at " + c.arguments.front());
    SimulatedMachine machine;
    EXPECT_EQ(RunRomwright(machine, c.arguments).exitCode, 0);
    const std::vector<std::string> texts = ReadLogFile(machine.HostPath(kDefaultLog)).Texts();
    EXPECT_TRUE(ContainsInOrder(texts, {kStartedLine, kExitZeroLine}));
    if (c.logged) {
      EXPECT_TRUE(ContainsInOrder(texts, {kStartedLine, c.line, kExitZeroLine}));
    } else {
      EXPECT_TRUE(NoLineContains(texts, c.line));
    }
  }
}

struct LogFileCase {
  std::string setting;
  std::string windowsPath;
};

TEST(RomwrightLogE2eTest, LogFileSettingIsExpandedAndTakenFromTheProgramFolder) {
  const LogFileCase cases[] = {
      {"relative.log", std::string(kProgramFolder) + "\\relative.log"},
      {"%TEMP%\\expanded.log", "C:\\Users\\User\\AppData\\Local\\Temp\\expanded.log"},
      {"C:\\Users\\User\\absolute.log", "C:\\Users\\User\\absolute.log"},
  };
  for (const LogFileCase& c : cases) {
    SCOPED_TRACE(c.setting);
    SimulatedMachine machine;
    // A current folder other than the program's shows which one a relative name is taken from.
    machine.profile()["folders"]["current"] = "C:\\Users\\User";
    EXPECT_EQ(RunRomwright(machine, {"LogFile=" + c.setting}).exitCode, 0);

    const LogFile log = ReadLogFile(machine.HostPath(c.windowsPath));
    ASSERT_TRUE(log.exists);
    EXPECT_TRUE(log.StartsWithByteOrderMark());
    EXPECT_TRUE(ContainsInOrder(log.Texts(), {kStartedLine, kVersionLine, kExitZeroLine}));
    EXPECT_FALSE(machine.Exists(kCompanyFolder));
    EXPECT_FALSE(machine.Exists("C:\\Users\\User\\relative.log"));
  }
}

TEST(RomwrightLogE2eTest, LogFileInAMissingFolderLogsNothingAndTheRunGoesOn) {
  SimulatedMachine machine;
  const ProgramResult result = RunRomwright(machine, {"LogFile=C:\\Missing\\Romwright.log", "LogLevel=2"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError.find("[Code="), std::string::npos) << result.standardError;  // no error box
  EXPECT_FALSE(machine.Exists("C:\\Missing"));
  EXPECT_FALSE(machine.Exists(kCompanyFolder));
  EXPECT_FALSE(machine.Exists(kTempSettings));
}

TEST(RomwrightLogE2eTest, SecondRunAppendsWithoutASecondByteOrderMark) {
  SimulatedMachine machine;
  // Check-only runs leave the machine as it was, so the second run logs what the first did.
  EXPECT_EQ(RunRomwright(machine, {"CheckOnly=1"}).exitCode, 0);
  const size_t firstSize = ReadLogFile(machine.HostPath(kDefaultLog)).bytes.size();
  EXPECT_EQ(RunRomwright(machine, {"CheckOnly=1"}).exitCode, 0);

  const LogFile log = ReadLogFile(machine.HostPath(kDefaultLog));
  EXPECT_EQ(log.bytes.size(), 2 * firstSize - 2);
  EXPECT_TRUE(log.StartsWithByteOrderMark());
  EXPECT_EQ(log.ByteOrderMarks(), 1u);
  EXPECT_TRUE(ContainsInOrder(log.Texts(), {kStartedLine, kExitZeroLine, kStartedLine, kExitZeroLine}));
}

struct SharingCase {
  uint32_t failingOpens;
  std::string firstLineTimestamp;
};

// The first append to the log (the timestamp of the first queued line) meets a sharing violation:
// one retry after 10 ms, then the text is dropped.
TEST(RomwrightLogE2eTest, SharingViolationOnTheLogIsRetriedOnce) {
  const std::string logPath = "C:\\Users\\User\\shared.log";
  const SharingCase cases[] = {{1, kFixedTimestamp}, {2, ""}};
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.failingOpens) + " failing opens");
    SimulatedMachine machine;
    // The open that checks the file and writes the mark comes first and succeeds.
    machine.AddFileFault(logPath, "open", kSharingViolation, c.failingOpens, 1);
    EXPECT_EQ(RunRomwright(machine, {"LogFile=" + logPath}).exitCode, 0);

    const std::vector<LogLine> lines = ReadLogFile(machine.HostPath(logPath)).Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].timestamp, c.firstLineTimestamp);
    EXPECT_EQ(lines[0].text, kStartedLine);
    EXPECT_EQ(lines[1].timestamp, kFixedTimestamp);
    EXPECT_EQ(lines[1].text, kVersionLine);
  }
}

}  // namespace
}  // namespace e2e
