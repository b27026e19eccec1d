#include "romwright/app/romwright_run.h"

#include <gtest/gtest.h>

#include "codec_decompressor.h"
#include "core_test_support.h"
#include "codec/payload_record.h"

namespace romwright {
namespace {

using testing_support::Bytes;
using testing_support::LogTexts;
using testing_support::ReadFileBytes;

constexpr std::string_view kSettingsText = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";
constexpr char16_t kTempSettings[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\Romwright.ini";
constexpr char16_t kFallbackSettings[] = u"C:\\ProgramData\\Korvelant\\Romwright\\Romwright.ini";
constexpr char16_t kDefaultLog[] = u"C:\\ProgramData\\Korvelant\\Romwright\\Romwright.log";

std::vector<uint8_t> SettingsRecord() { return codec::BuildPayloadRecord(Bytes(kSettingsText)); }

class RomwrightRunTest : public ::testing::Test {
 protected:
  RomwrightRunTest() {
    f.files.AddFolder(u"C:\\Users\\User\\AppData\\Local\\Temp");
    f.files.CreateFolder(u"C:\\ProgramData");
    f.resources.AddRcData(3000, SettingsRecord());
    f.resources.AddString(103, u"BIOS Update for Korvelant PC");
    f.resources.AddString(133, u"An unexpected error has occurred. ");
  }
  uint32_t Run(const std::u16string& arguments) {
    f.system.commandLine = u"Romwright.exe " + arguments;
    CRomwrightRun run(ports, [](uint32_t) {});
    const uint32_t exitCode = run.Run();
    settingsPath = run.settingsPath();
    settingsExisted = f.files.Exists(settingsPath);
    return exitCode;
  }

  testing_support::CoreFakes f;
  testing_support::CodecDecompressor decompressor;
  RomwrightPorts ports{f.files, f.system, f.ini, f.commandLine, f.resources, decompressor, f.ui};
  std::u16string settingsPath;
  bool settingsExisted = false;
};

TEST_F(RomwrightRunTest, WritesSettingsToTempAndLogsToTheDefaultLog) {
  EXPECT_EQ(Run(u"LogLevel=2"), 0u);
  EXPECT_EQ(settingsPath, kTempSettings);
  EXPECT_TRUE(settingsExisted);
  EXPECT_FALSE(f.files.Exists(kTempSettings));  // deleted when the run ends
  EXPECT_EQ(LogTexts(ReadFileBytes(f.files, kDefaultLog)),
            (std::vector<std::u16string>{u"Romwright started", u"  Program Version: V2.12L10 M00 (64bit)",
                                         u"Romwright terminates. Exit code = 0."}));
}

TEST_F(RomwrightRunTest, LogFileOptionMovesTheLog) {
  EXPECT_EQ(Run(u"LogFile=C:\\Logs\\run.log"), 0u);
  EXPECT_FALSE(f.files.Exists(kDefaultLog));
  EXPECT_EQ(LogTexts(ReadFileBytes(f.files, u"C:\\Logs\\run.log")).front(), u"Romwright started");
}

TEST_F(RomwrightRunTest, UnwritableLogFileIsNoError) {
  EXPECT_EQ(Run(u"SetExitCode=1 LogFile=C:\\Missing\\run.log"), 0u);
  EXPECT_FALSE(f.files.Exists(u"C:\\Missing\\run.log"));
  EXPECT_TRUE(f.ui.boxes.empty());
}

TEST_F(RomwrightRunTest, FallsBackToCommonAppDataWhenTempFails) {
  f.files.FailNextOpens(kTempSettings, platform::kErrorAccessDenied, 1);
  EXPECT_EQ(Run(u""), 0u);
  EXPECT_EQ(settingsPath, kFallbackSettings);
  EXPECT_TRUE(settingsExisted);
}

TEST_F(RomwrightRunTest, LastResortIsTheCurrentFolderByItsFullPathForTheIniCallsToo) {
  // No room for the names under common application data; the settings move the log, which shows
  // that the INI calls read the very file that was written.
  f.system.commonAppDataFolder = u"C:\\" + std::u16string(250, u'P');
  f.files.FailNextOpens(kTempSettings, platform::kErrorAccessDenied, 1);
  f.resources.AddRcData(3000, codec::BuildPayloadRecord(Bytes("[Settings]\r\nLogFile=C:\\Logs\\run.log\r\n")));
  EXPECT_EQ(Run(u""), 0u);
  EXPECT_EQ(settingsPath, u"C:\\Users\\User\\Romwright.ini");
  EXPECT_TRUE(settingsExisted);
  EXPECT_EQ(LogTexts(ReadFileBytes(f.files, u"C:\\Logs\\run.log")).front(), u"Romwright started");
}

TEST_F(RomwrightRunTest, NoPlaceForTheSettingsIsError1000WithABox) {
  f.files.FailNextOpens(kTempSettings, platform::kErrorAccessDenied, 1);
  f.files.FailNextOpens(kFallbackSettings, platform::kErrorAccessDenied, 1);
  EXPECT_EQ(Run(u"SetExitCode=1"), 0u);  // the settings never existed: exit code 0
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, u"An unexpected error has occurred. \n\n[Code=1000]");
  EXPECT_EQ(f.ui.boxes[0].caption, u"BIOS Update for Korvelant PC");
}

}  // namespace
}  // namespace romwright
