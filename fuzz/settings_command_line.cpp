// CPolicySettings::ParseCommandLine over any command line, checked against a model of its rules:
// the last accepted option of each key decides the key's value, and the ROM file is the first
// positional argument that comes while UseExternalRom is set.
//
// Input: one flag byte (bit 0: all options allowed, bit 1: the file sets UseExternalRom), then
// the command line as UTF-8.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fake_system.h"
#include "memory_file_system.h"
#include "platform/common/command_line_rules.h"
#include "platform/common/emulated_ini_profile.h"
#include "platform/common/rules_command_line_splitter.h"
#include "romwright/core/command_line_number.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/core/settings_table.h"

namespace {

using romwright::PolicyKey;

constexpr char16_t kSettingsPath[] = u"C:\\Temp\\Romwright.ini";
constexpr char16_t kProgramPath[] = u"C:\\Korvelant\\Romwright.exe";
constexpr std::string_view kBuiltInFile = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Fixture {
  Fixture(std::u16string commandLine, bool externalRom) {
    system.commandLine = std::move(commandLine);
    files.AddFolder(u"C:\\Logs");
    std::string text(kBuiltInFile);
    if (externalRom) text += "UseExternalRom=1\r\n";
    files.SetFile(kSettingsPath, text);
    log.OpenAt(romwright::CLog::kDetailLevel, u"C:\\Logs\\Romwright.log");
    settings = std::make_unique<romwright::CPolicySettings>(
        romwright::PolicySettingsPorts{ini, files, system, splitter, log}, false, false);
    settings->Load(kSettingsPath);
  }

  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  platform::common::EmulatedIniProfile ini{files, u"C:\\Windows"};
  platform::common::RulesCommandLineSplitter splitter{kProgramPath};
  romwright::CLog log{files, system, [](uint32_t) {}};
  std::unique_ptr<romwright::CPolicySettings> settings;
};

// What a string setting reads back as it was written: no blanks at its ends, no quotes around it,
// nothing an 8-bit settings file cannot hold, nothing that ends a line.
bool SurvivesTheSettingsFile(std::u16string_view value) {
  for (char16_t c : value) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  if (value.empty()) return true;
  if (value.front() == u' ' || value.back() == u' ') return false;
  return !(value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front());
}

struct Expected {
  // A string option with a line end writes lines of its own into the settings file (as
  // WritePrivateProfileStringW does), and those can set any key: the model then says nothing.
  bool injectsLines = false;
  std::map<PolicyKey, uint32_t> ints;
  std::map<PolicyKey, std::u16string> strings;
  std::u16string romFile;
};

Expected Model(const std::u16string& commandLine, bool allOptionsAllowed, bool externalRom) {
  Expected expected;
  bool useExternalRom = externalRom;
  const std::vector<std::u16string> arguments =
      platform::common::SplitCommandLineLikeWindows(commandLine, kProgramPath);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    const size_t equals = argument.find(u'=');
    if (equals == std::u16string::npos) {
      if (useExternalRom && expected.romFile.empty()) expected.romFile = argument;
      continue;
    }
    const romwright::PolicyRow* row = romwright::FindPolicyRowByName(std::u16string_view(argument).substr(0, equals));
    if (row == nullptr || (!row->commandLine && !allOptionsAllowed)) continue;
    const std::u16string value = argument.substr(equals + 1);
    if (row->IsString()) {
      expected.strings[row->key] = value;
      if (value.find_first_of(u"\r\n") != std::u16string::npos) expected.injectsLines = true;
    } else {
      const uint32_t number = romwright::ParseCommandLineNumber(value);
      expected.ints[row->key] = number;
      if (row->key == PolicyKey::UseExternalRom) useExternalRom = number != 0;
    }
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool allOptionsAllowed = (data[0] & 1) != 0;
  const bool externalRom = (data[0] & 2) != 0;
  const std::u16string commandLine =
      base::FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  Fixture f(commandLine, externalRom);
  std::u16string romFile = u"stale";
  f.settings->ParseCommandLine(romFile, allOptionsAllowed);

  const Expected expected = Model(commandLine, allOptionsAllowed, externalRom);
  if (expected.injectsLines) return 0;
  Require(romFile == expected.romFile);
  for (const auto& [key, value] : expected.ints) Require(f.settings->GetInt(key) == value);
  for (const auto& [key, value] : expected.strings) {
    if (SurvivesTheSettingsFile(value)) Require(f.settings->GetString(key) == value);
  }
  return 0;
}
