// The settings file of a whole run: written from payload 3000 into the temporary folder, else
// under common application data, deleted at exit; error 1000 when neither place takes it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log_file.h"
#include "romwright_paths.h"
#include "simulated_machine.h"

namespace e2e {
namespace {

ProgramResult RunRomwright(SimulatedMachine& machine, const std::vector<std::string>& arguments) {
  ProgramResult result = machine.Run(ROMWRIGHT_PROGRAM, arguments);
  EXPECT_TRUE(result.started) << ROMWRIGHT_PROGRAM;
  EXPECT_FALSE(result.timedOut);
  return result;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A text of the program's string table in one language ("en", "ja").
std::string ProgramString(int id, const std::string& language) {
  std::ifstream stream(ROMWRIGHT_STRINGS_JSON);
  const nlohmann::json strings = nlohmann::json::parse(stream, nullptr, false);
  if (strings.is_discarded()) return {};
  return strings.value(std::to_string(id), nlohmann::json::object()).value(language, std::string());
}

constexpr int kTitleId = 103;
constexpr int kUnexpectedErrorId = 133;

TEST(RomwrightSettingsFileE2eTest, TempSettingsFileCarriesTheRunsOptionsAndIsDeletedAtExit) {
  SimulatedMachine machine;
  EXPECT_EQ(RunRomwright(machine, {"LogLevel=2", "Foo=1"}).exitCode, 0);
  EXPECT_FALSE(machine.Exists(kTempSettings));
  EXPECT_FALSE(machine.Exists(kFallbackSettings));
  EXPECT_TRUE(ContainsInOrder(ReadLogFile(machine.HostPath(kDefaultLog)).Texts(),
                              {kStartedLine, "Unknown option 'Foo' ignored.", kExitZeroLine}));
}

TEST(RomwrightSettingsFileE2eTest, KeptSettingsFileIsTheBuiltInFileWithTheCommandLineOptions) {
  SimulatedMachine machine;
  machine.AddFileFault(kTempSettings, "delete", kAccessDenied);
  EXPECT_EQ(RunRomwright(machine, {"UiMode=2", "uimode=2", "LogLevel=0"}).exitCode, 0);
  EXPECT_EQ(ReadText(machine.HostPath(kTempSettings)), std::string(kBuiltInSettings) + "UiMode=2\r\nLogLevel=0\r\n");
}

struct FallbackCase {
  const char* name;
  bool deleteFails;
};

TEST(RomwrightSettingsFileE2eTest, FallbackUnderCommonApplicationDataWhenTheTempFolderFails) {
  const FallbackCase cases[] = {{"deleted at exit", false}, {"kept when it cannot be deleted", true}};
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine;
    machine.AddFileFault(kTempSettings, "open", kAccessDenied);
    if (c.deleteFails) machine.AddFileFault(kFallbackSettings, "delete", kAccessDenied);
    const ProgramResult result = RunRomwright(machine, {"LogLevel=2", "Foo=1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError.find("[Code="), std::string::npos) << result.standardError;  // no error box

    EXPECT_FALSE(machine.Exists(kTempSettings));
    if (c.deleteFails) {
      EXPECT_EQ(ReadText(machine.HostPath(kFallbackSettings)), std::string(kBuiltInSettings) + "LogLevel=2\r\n");
    } else {
      EXPECT_FALSE(machine.Exists(kFallbackSettings));
    }
    EXPECT_TRUE(ContainsInOrder(ReadLogFile(machine.HostPath(kDefaultLog)).Texts(),
                                {kStartedLine, "Unknown option 'Foo' ignored.", kExitZeroLine}));
  }
}

struct LanguageCase {
  int uiLanguage;
  std::string language;
};

// Neither place takes the settings file: error 1000 is shown in the user's language, and since no
// setting can be read, neither UiMode nor SetExitCode from the command line applies.
TEST(RomwrightSettingsFileE2eTest, NoPlaceForTheSettingsFileIsError1000WithExitCode0) {
  const LanguageCase cases[] = {{1033, "en"}, {1041, "ja"}};
  ASSERT_EQ(ProgramString(kUnexpectedErrorId, "en"), "An unexpected error has occurred. ");
  ASSERT_EQ(ProgramString(kTitleId, "en"), "BIOS Update for Korvelant PC");
  ASSERT_NE(ProgramString(kUnexpectedErrorId, "ja"), ProgramString(kUnexpectedErrorId, "en"));
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.uiLanguage);
    SimulatedMachine machine;
    machine.profile()["windows"]["uiLanguage"] = c.uiLanguage;
    machine.AddFileFault(kTempSettings, "open", kAccessDenied);
    machine.AddFileFault(kFallbackSettings, "open", kAccessDenied);
    const ProgramResult result = RunRomwright(machine, {"UiMode=2", "SetExitCode=1"});

    EXPECT_EQ(result.exitCode, 0);
    const std::string box = "[MessageBox] " + ProgramString(kTitleId, c.language) + ": " +
                            ProgramString(kUnexpectedErrorId, c.language) + "\n\n[Code=1000]\n";
    EXPECT_EQ(result.standardError, box);
    EXPECT_FALSE(machine.Exists(kTempSettings));
    EXPECT_FALSE(machine.Exists(kFallbackSettings));
    EXPECT_FALSE(machine.Exists(kDefaultLog));
  }
}

}  // namespace
}  // namespace e2e
