/*
 * Tests CPolicySettings, which reads policy keys from an INI file in a fake file system, fills
 * missing keys from a built-in table, and applies command-line and update options on top. Load
 * must come first, because reads before it give zero and a log line. ParseCommandLine splits the
 * process command line, stores accepted options and may hand back a ROM file path.
 * ApplyUpdateOptions maps keys onto numbered CSecureUpdateSettings options, but only those the
 * updater reports as available. Destruction deletes the settings file unless it is kept or
 * read-only, and IsOnBuiltInList matches machine IDs and versions against a fixed list.
 */
#include "romwright/core/policy_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "core_test_support.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {
namespace {

using testing_support::Bytes;
using testing_support::kTestSettingsPath;

// The same 55 bytes as the settings payload; IniFileVersion is already 17, so Load leaves the file
// unchanged.
constexpr std::string_view kBuiltInFile = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

class PolicySettingsTest : public ::testing::Test {
 protected:
  // The default fixture settings neither keep the file nor are read-only.
  PolicySettingsTest() { settings = MakeSettings(false, false); }

  std::unique_ptr<CPolicySettings> MakeSettings(bool keepFile, bool readOnly) {
    return std::make_unique<CPolicySettings>(
        PolicySettingsPorts{f.ini, f.files, f.system, f.commandLine, f.log}, keepFile, readOnly);
  }
  void LoadFile(std::string_view text) {
    ASSERT_TRUE(testing_support::WriteFileBytes(f.files, kTestSettingsPath, Bytes(text)));
    settings->Load(kTestSettingsPath);
  }
  std::u16string ParseLine(const std::u16string& line) {
    f.system.commandLine = u"Romwright.exe " + line;
    // The program name comes first, as in a real command line, and romFile starts as "stale" so a
    // test can see whether ParseCommandLine overwrites it.
    std::u16string romFile = u"stale";
    settings->ParseCommandLine(romFile, false);
    return romFile;
  }

  testing_support::CoreFakes f;
  std::unique_ptr<CPolicySettings> settings;
};

TEST_F(PolicySettingsTest, BuiltInFileGivesItsValuesAndTableDefaults) {
  LoadFile(kBuiltInFile);
  EXPECT_EQ(settings->GetInt(PolicyKey::RequiresACAndBattery), 4u);
  // LogLevel, IntelATPolicyTimer, RequiredEcVersionList and LogFile are absent from the file, so
  // their values come from the table.
  EXPECT_EQ(settings->GetInt(PolicyKey::LogLevel), 1u);
  EXPECT_EQ(settings->GetInt(PolicyKey::IntelATPolicyTimer), 3600u);
  EXPECT_EQ(settings->GetString(PolicyKey::RequiredEcVersionList),
            u"0x20;V1.50L18, 0x29;V2.00L17, 0x21;V1.00L21, 0x21;V1.50L18, 0x1F;V1.00L16");
  EXPECT_EQ(settings->GetString(PolicyKey::LogFile), u"");
  EXPECT_EQ(testing_support::ReadFileBytes(f.files, kTestSettingsPath), Bytes(kBuiltInFile));  // nothing rewritten
}

TEST_F(PolicySettingsTest, LoadStampsAFileWithoutVersion) {
  LoadFile("[Settings]\r\nUiMode=1\r\n");
  // Stamping adds the version while keeping the file's own keys.
  EXPECT_EQ(settings->GetInt(PolicyKey::IniFileVersion), 17u);
  EXPECT_EQ(settings->GetInt(PolicyKey::UiMode), 1u);
}

TEST_F(PolicySettingsTest, ReadsBeforeLoadOrOfUnknownKeysGiveZeroAndALine) {
  EXPECT_EQ(settings->GetInt(PolicyKey::LogLevel), 0u);
  EXPECT_EQ(settings->GetString(PolicyKey::RequiredEcVersionList), u"");
  LoadFile(kBuiltInFile);
  // 200 is outside PolicyKey: Get returns 0, Set returns false, and each logs its own line.
  EXPECT_EQ(settings->GetInt(static_cast<PolicyKey>(200)), 0u);
  EXPECT_FALSE(settings->SetInt(static_cast<PolicyKey>(200), 1));
  EXPECT_EQ(f.LoggedTexts(), (std::vector<std::u16string>{u"Uninitialized ini file", u"Uninitialized ini file",
                                                          u"Undefined Policy = 200", u"Undefined Policy = 200"}));
}

TEST_F(PolicySettingsTest, LongStringsAreReadWhole) {
  // 5000 characters, to show that GetString is not bounded by a short fixed-size read.
  const std::string value(5000, 'v');
  LoadFile(std::string(kBuiltInFile) + "AdditionalCheck=" + value + "\r\n");
  EXPECT_EQ(settings->GetString(PolicyKey::AdditionalCheck), std::u16string(value.begin(), value.end()));
}

TEST_F(PolicySettingsTest, SettingAnEqualValueLeavesTheFileAlone) {
  LoadFile(kBuiltInFile);
  EXPECT_TRUE(settings->SetInt(PolicyKey::RequiresACAndBattery, 4));
  EXPECT_TRUE(settings->SetString(PolicyKey::LogFile, u""));
  EXPECT_EQ(testing_support::ReadFileBytes(f.files, kTestSettingsPath), Bytes(kBuiltInFile));
  // GetString on an integer key returns its decimal text, so the full 32-bit maximum reads back as
  // 4294967295.
  EXPECT_TRUE(settings->SetInt(PolicyKey::RequiresACAndBattery, 0xFFFFFFFF));
  EXPECT_EQ(settings->GetString(PolicyKey::RequiresACAndBattery), u"4294967295");
}

TEST_F(PolicySettingsTest, ReadOnlySettingsRefuseWritesAndKeepTheFile) {
  auto readOnly = MakeSettings(false, true);
  ASSERT_TRUE(testing_support::WriteFileBytes(f.files, kTestSettingsPath, Bytes("[Settings]\r\n")));
  // The file lacks IniFileVersion, yet a read-only load does not stamp it.
  readOnly->Load(kTestSettingsPath);
  EXPECT_EQ(readOnly->GetInt(PolicyKey::IniFileVersion), 0u);  // not stamped
  EXPECT_FALSE(readOnly->SetInt(PolicyKey::UiMode, 1));
  // Read-only settings keep the file on destruction even though keepFile is false.
  readOnly.reset();
  EXPECT_TRUE(f.files.Exists(kTestSettingsPath));
}

TEST_F(PolicySettingsTest, DestructionDeletesTheFileUnlessKept) {
  LoadFile(kBuiltInFile);
  // With keepFile false, destruction removes the loaded file.
  settings.reset();
  EXPECT_FALSE(f.files.Exists(kTestSettingsPath));

  auto kept = MakeSettings(true, false);
  ASSERT_TRUE(testing_support::WriteFileBytes(f.files, kTestSettingsPath, Bytes(kBuiltInFile)));
  kept->Load(kTestSettingsPath);
  kept.reset();
  EXPECT_TRUE(f.files.Exists(kTestSettingsPath));
}

struct CommandLineCase {
  const char* name;
  std::string file;  // added after the built-in lines
  std::u16string line;
  // Integer keys to check after parsing, each with the value it must hold.
  std::vector<std::pair<PolicyKey, uint32_t>> expectedInts;
  std::u16string expectedRomFile;
  // The exact log lines in order, left empty when parsing should be silent.
  std::vector<std::u16string> expectedLog;
};

class CommandLineTest : public PolicySettingsTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, AppliesOptionsAndPositionalArguments) {
  const CommandLineCase& c = GetParam();
  LoadFile(std::string(kBuiltInFile) + c.file);
  // ParseLine passes allOptions as false, so file-only keys are refused.
  EXPECT_EQ(ParseLine(c.line), c.expectedRomFile);
  for (auto [key, value] : c.expectedInts) {
    EXPECT_EQ(settings->GetInt(key), value) << static_cast<uint32_t>(key);
  }
  EXPECT_EQ(f.LoggedTexts(), c.expectedLog);
}

using K = PolicyKey;
// Each case name labels its instance. Keys match without regard to case, 0x values parse as hex,
// text or an empty value reads as 0, the last repeat wins, and "3=4" reads as 3. A positional
// argument becomes the ROM file only when UseExternalRom is 1, and a second one is logged and
// ignored. Without that key, a positional argument is dropped silently and romFile is cleared.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"KeyCaseIgnored", "", u"uimode=2", {{K::UiMode, 2}}, u"", {}},
        CommandLineCase{"FileOnlyKeyRefused", "", u"UseExternalRom=1", {{K::UseExternalRom, 0}}, u"",
                        {u"Option 'UseExternalRom' cannot be used in command line"}},
        CommandLineCase{"HexValue", "", u"LogLevel=0x2", {{K::LogLevel, 2}}, u"", {}},
        CommandLineCase{"NonNumberIsZero", "", u"LogLevel=abc", {{K::LogLevel, 0}}, u"", {}},
        CommandLineCase{"EmptyValueIsZero", "", u"SetExitCode=", {{K::SetExitCode, 0}}, u"", {}},
        CommandLineCase{"LaterOptionWins", "", u"UiMode=1 UiMode=2", {{K::UiMode, 2}}, u"", {}},
        CommandLineCase{"UnknownKey", "", u"Foo=1", {}, u"", {u"Unknown option 'Foo' ignored."}},
        CommandLineCase{"ValueWithEquals", "", u"RequiresACAndBattery=3=4", {{K::RequiresACAndBattery, 3}}, u"", {}},
        CommandLineCase{"TwoRomFiles", "UseExternalRom=1\r\n", u"a.rom b.rom", {}, u"a.rom",
                        {u"ROM file is already specified and ignored, 'b.rom'"}},
        CommandLineCase{"PositionalIgnoredWithoutExternalRom", "", u"a.rom", {}, u"", {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PolicySettingsTest, StringOptionsAreWrittenAsGiven) {
  LoadFile(kBuiltInFile);
  // %TEMP% is kept as written, not expanded.
  ParseLine(u"LogFile=%TEMP%\\x.log RequiredEcVersionList=0x20;V1.00L01");
  EXPECT_EQ(settings->GetString(PolicyKey::LogFile), u"%TEMP%\\x.log");
  EXPECT_EQ(settings->GetString(PolicyKey::RequiredEcVersionList), u"0x20;V1.00L01");
}

TEST_F(PolicySettingsTest, StringOptionWithALineBreakCannotAddKeys) {
  LoadFile(kBuiltInFile);
  // Each of the two arguments is a LogFile value holding a line break followed by another key.
  // Both are refused whole, so LogFile keeps its empty default and neither following key is set.
  ParseLine(u"LogFile=x.log\r\nUseExternalRom=1 LogFile=y.log\nUiMode=2");
  EXPECT_EQ(settings->GetInt(PolicyKey::UseExternalRom), 0u);
  EXPECT_EQ(settings->GetInt(PolicyKey::UiMode), 0u);
  EXPECT_EQ(settings->GetString(PolicyKey::LogFile), u"");
  EXPECT_EQ(f.LoggedTexts(), (std::vector<std::u16string>{
                                 u"Option 'LogFile' has a line break in its value and is ignored.",
                                 u"Option 'LogFile' has a line break in its value and is ignored."}));
}

TEST_F(PolicySettingsTest, AllOptionsAllowedAcceptsFileOnlyKeys) {
  LoadFile(kBuiltInFile);
  f.system.commandLine = u"Romwright.exe UseExternalRom=1 x.rom";
  std::u16string romFile;
  // allOptions true lets the file-only UseExternalRom through, and the value set on the same line
  // is enough for x.rom to become the ROM file.
  settings->ParseCommandLine(romFile, true);
  EXPECT_EQ(settings->GetInt(PolicyKey::UseExternalRom), 1u);
  EXPECT_EQ(romFile, u"x.rom");
}

TEST_F(PolicySettingsTest, FailedSplitChangesNothing) {
  LoadFile(kBuiltInFile);
  // The fake split fails, so romFile is cleared from "stale" and no option is applied.
  f.commandLine.fail = true;
  EXPECT_EQ(ParseLine(u"UiMode=2"), u"");
  EXPECT_EQ(settings->GetInt(PolicyKey::UiMode), 0u);
}

// ---- Update options ----

// Every option available for a BIOS capsule.
class AllAvailable : public CSecureUpdateSettings {
 public:
  AllAvailable() {
    SetCapsule(CapsuleType::Bios, true);
    // Full masks for both groups make every option number available.
    SetSupportedMask(0, 0xFFFFFFFF);
    SetSupportedMask(1, 0xFFFFFFFF);
  }
};

TEST_F(PolicySettingsTest, UpdateOptionsFromTheBuiltInFile) {
  LoadFile(kBuiltInFile);
  AllAvailable updater;
  settings->ApplyUpdateOptions(updater, false);
  // Index n holds the expected value of option n after the built-in file and the table defaults
  // are applied.
  const uint32_t expected[21] = {
      1,  // 0 OmitKeys
      1,  // 1 StopAfterUpdate 0, negated
      1,  // 2 ShutdownAfterUpdate 0, negated
      0, 0,
      0,  // 5 UseNewBiosToUpdate 2, not on the list
      0, 0,
      1,  // 8 UseShutdownApi 0, negated
      1, 1, 0, 1,
      1,  // 13 PreservePassword 0, negated
      1,
      0,  // 15 PreserveTxeData 1, negated
      1,  // 16 ClearPreservedVariable 0, negated
      1, 0,  // PreserveMemoryConfig 1
      0, 1,  // PreserveSIEv2Data 2
  };
  for (uint32_t n = 0; n < 21; ++n) EXPECT_EQ(updater.Option(n), expected[n]) << "option " << n;
}

TEST_F(PolicySettingsTest, UpdateOptionsCopyValuesAndNegateZero) {
  LoadFile(std::string(kBuiltInFile) +
           "OmitKeys=5\r\nPreserveNVRAM=7\r\nStopAfterUpdate=3\r\nPreservePassword=2\r\nClearCMOS=9\r\n"
           "UseShutdownApi=1\r\nClearPreservedVariable=1\r\nPreserveSIEv2Data=1\r\n");
  AllAvailable updater;
  settings->ApplyUpdateOptions(updater, false);
  EXPECT_EQ(updater.Option(0), 5u);
  // PreserveNVRAM goes to option 10 and ClearCMOS to option 4, both copied unchanged.
  EXPECT_EQ(updater.Option(10), 7u);
  // On the negated options, any nonzero value such as 3 or 2 gives 0, not only 1.
  EXPECT_EQ(updater.Option(1), 0u);
  EXPECT_EQ(updater.Option(13), 0u);
  EXPECT_EQ(updater.Option(4), 9u);
  EXPECT_EQ(updater.Option(8), 0u);
  EXPECT_EQ(updater.Option(16), 0u);
  // PreserveSIEv2Data 1 gives options 19 and 20 as 1 and 0, the reverse of the built-in 2.
  EXPECT_EQ(updater.Option(19), 1u);
  EXPECT_EQ(updater.Option(20), 0u);
}

TEST_F(PolicySettingsTest, UnavailableOptionsKeepTheirValues) {
  LoadFile(std::string(kBuiltInFile) + "ClearPreservedVariable=1\r\nPreserveMemoryConfig=0\r\nPreserveSIEv2Data=1\r\n");
  // No capsule is set, so no option is available and ApplyUpdateOptions changes none.
  CSecureUpdateSettings updater;  // no capsule: nothing available
  settings->ApplyUpdateOptions(updater, false);
  // Options 16, 17, 18 and 20 start at 1 and option 19 at 0, and none of the file's values reach
  // them.
  for (uint32_t n : {16u, 17u, 18u, 20u}) EXPECT_EQ(updater.Option(n), 1u) << n;
  EXPECT_EQ(updater.Option(19), 0u);
}

TEST_F(PolicySettingsTest, MemoryConfigSetsBothBitsOnlyForZeroOneAndThree) {
  struct {
    const char* value;
    uint32_t option17, option18;
  } cases[] = {{"0", 0, 0}, {"1", 1, 0}, {"2", 7, 7}, {"3", 1, 1}, {"5", 7, 7}};
  for (const auto& c : cases) {
    LoadFile(std::string(kBuiltInFile) + "PreserveMemoryConfig=" + c.value + "\r\n");
    AllAvailable updater;
    // The preset 7 shows which options ApplyUpdateOptions writes.
    updater.SetOption(17, 7);
    updater.SetOption(18, 7);
    settings->ApplyUpdateOptions(updater, false);
    EXPECT_EQ(updater.Option(17), c.option17) << c.value;
    EXPECT_EQ(updater.Option(18), c.option18) << c.value;
  }
}

TEST_F(PolicySettingsTest, NewBiosToUpdateFollowsTheBuiltInList) {
  struct {
    const char* file;
    bool onList;
    uint32_t expected;
  } cases[] = {
      {"UseNewBiosToUpdate=1\r\n", false, 1},
      {"UseNewBiosToUpdate=2\r\n", true, 1},
      {"UseNewBiosToUpdate=2\r\n", false, 0},
      {"UseNewBiosToUpdate=2\r\nIgnoreBlackList=yes\r\n", true, 1},  // reads as integer 0
      {"UseNewBiosToUpdate=2\r\nIgnoreBlackList=1\r\n", true, 0},
      {"UseNewBiosToUpdate=0\r\n", true, 0},
      {"UseNewBiosToUpdate=3\r\n", true, 0},
  };
  // UseNewBiosToUpdate 1 always gives 1. A value of 2 gives 1 only when the machine is on the
  // built-in list and IgnoreBlackList reads as zero, and 0 or 3 give 0. The preset 9 is always
  // overwritten.
  for (const auto& c : cases) {
    LoadFile(std::string(kBuiltInFile) + c.file);
    AllAvailable updater;
    updater.SetOption(5, 9);
    settings->ApplyUpdateOptions(updater, c.onList);
    EXPECT_EQ(updater.Option(5), c.expected) << c.file << c.onList;
  }
}

TEST_F(PolicySettingsTest, AcAndBatteryInBiosSetsOptionsSixAndSeven) {
  struct {
    const char* value;
    bool option7Available;
    uint32_t option6, option7;
  } cases[] = {{"0", true, 0, 0}, {"1", true, 1, 0}, {"2", true, 1, 1}, {"2", false, 1, 0}, {"3", true, 1, 0}};
  for (const auto& c : cases) {
    LoadFile(std::string(kBuiltInFile) + "RequiresACAndBatteryInBios=" + c.value + "\r\n");
    AllAvailable updater;
    // Clearing bit 7 of the first mask makes option 7 unavailable while keeping every other
    // option.
    if (!c.option7Available) updater.SetSupportedMask(0, ~CSecureUpdateSettings::OptionBit(7));
    settings->ApplyUpdateOptions(updater, false);
    EXPECT_EQ(updater.Option(6), c.option6) << c.value;
    EXPECT_EQ(updater.Option(7), c.option7) << c.value;
  }
}

TEST_F(PolicySettingsTest, BuiltInListRules) {
  struct {
    std::u16string machineId;
    std::u16string version;
    bool expected;
  } cases[] = {
      {u"KVLU14A1", u"V1.00L12", true},           // level at most 12
      {u"KVLU14ZZ", u"V1.00L12 M00-0000", true},  // only the first six characters count
      {u"KVLU14A1", u"V1.00L13", false},
      {u"KVLU15B9", u"V1.00L19", true},           // level below 20
      {u"KVLU15B0", u"V1.00L20", false},
      {u"KVMR13C0", u"V1.00L05", true},           // level within 5 to 9
      {u"KVMR13C0", u"V1.00L09A", true},
      {u"KVMR13C0", u"V1.00L10", false},
      {u"KVMR13C0", u"V1.00L04", false},
      {u"KVMR13C0X", u"V1.00L06", false},          // whole ID required
      {u"KVMR13C1", u"V1.00L03", true},
      {u"KVST12D0", u"V1.10L14 M00-0000", true},   // whole version string
      {u"KVST12D0", u"V1.10L14", false},
      {u"KVST12D2", u"V2.00L10", true},
      {u"KVLU14A1", u"V1.00L10M00", false},        // unparsable
      {u"KVXX00A0", u"V1.00L01", false},
  };
  // Version levels are compared against ranges per entry. Some entries match on the first six ID
  // characters, others need the whole ID or the whole version string, and a version that cannot be
  // parsed never matches.
  for (const auto& c : cases) {
    EXPECT_EQ(settings->IsOnBuiltInList(c.machineId, c.version), c.expected)
        << std::string(c.machineId.begin(), c.machineId.end()) << " "
        << std::string(c.version.begin(), c.version.end());
  }
}

}  // namespace
}  // namespace romwright
