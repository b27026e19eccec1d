#include "simulator/machine/machine_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace simulator::machine {
namespace {

std::string Utf8(const std::u16string& text) { return base::ToUtf8(text); }

std::string Variable(const MachineProfile& profile, const std::u16string& name) {
  for (const auto& [variable, value] : profile.environment) {
    if (variable == name) return Utf8(value);
  }
  return "<unset>";
}

TEST(MachineProfile, EmptyProfileIsTheDefaultMachine) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(ParseMachineProfile("{}", {}, profile, error)) << error;

  const WindowsFacts& windows = profile.windows;
  EXPECT_EQ(windows.major, 10u);
  EXPECT_EQ(windows.minor, 0u);
  EXPECT_EQ(windows.build, 19045u);
  EXPECT_EQ(windows.processor, Processor::X64);
  EXPECT_EQ(windows.bootMode, BootMode::Uefi);
  EXPECT_TRUE(windows.administrator);
  EXPECT_FALSE(windows.windowsPE);
  EXPECT_EQ(windows.uiLanguage, 1033);

  EXPECT_EQ(Utf8(profile.folders.temp), "C:\\Users\\User\\AppData\\Local\\Temp\\");
  EXPECT_EQ(Utf8(profile.folders.commonAppData), "C:\\ProgramData");
  EXPECT_EQ(Utf8(profile.folders.program), "C:\\Korvelant\\Romwright\\Romwright.exe");
  EXPECT_EQ(Variable(profile, u"SystemRoot"), "C:\\Windows");
  EXPECT_EQ(Variable(profile, u"ProgramData"), "C:\\ProgramData");
  EXPECT_EQ(Variable(profile, u"TEMP"), "C:\\Users\\User\\AppData\\Local\\Temp");
  EXPECT_EQ(Variable(profile, u"TMP"), "C:\\Users\\User\\AppData\\Local\\Temp");

  EXPECT_FALSE(profile.localTime.has_value());
  EXPECT_TRUE(profile.messageBoxes.answers.empty());
  EXPECT_FALSE(profile.messageBoxes.defaultAnswer.has_value());
  EXPECT_TRUE(profile.fileFaults.empty());
  EXPECT_EQ(profile.sandbox, DefaultSandboxFolder());
}

TEST(MachineProfile, ProfileOverridesTheDefaultAndKeepsUnknownMembers) {
  const char* json = R"({
    "windows": {"build": 22631, "windowsPE": true, "processor": "x86", "bootMode": "Legacy", "uiLanguage": 1041},
    "folders": {"temp": "D:\\Temp", "current": "d:\\work\\"},
    "environment": {"TEMP": "D:\\Elsewhere", "Company": "Korvelant"},
    "localTime": "2024-02-29T23:59:58",
    "messageBoxes": {"answers": [{"contains": "continue", "answer": "no"}], "default": "cancel"},
    "faults": {"files": [{"path": "log.txt", "operation": "write", "error": 112, "count": 2, "after": 3}]},
    "bios": {"version": "V1.00L10"}
  })";
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(ParseMachineProfile(json, "/profiles", profile, error)) << error;

  EXPECT_EQ(profile.windows.major, 10u);  // from the default machine
  EXPECT_EQ(profile.windows.build, 22631u);
  EXPECT_TRUE(profile.windows.windowsPE);
  EXPECT_EQ(profile.windows.processor, Processor::X86);
  EXPECT_EQ(profile.windows.bootMode, BootMode::Legacy);
  EXPECT_EQ(profile.windows.uiLanguage, 1041);
  EXPECT_EQ(Utf8(profile.folders.temp), "D:\\Temp\\");
  EXPECT_EQ(Utf8(profile.folders.current), "D:\\work");
  EXPECT_EQ(Variable(profile, u"TEMP"), "D:\\Elsewhere");
  EXPECT_EQ(Variable(profile, u"TMP"), "D:\\Temp");
  EXPECT_EQ(Variable(profile, u"Company"), "Korvelant");
  EXPECT_EQ(Variable(profile, u"USERNAME"), "User");

  ASSERT_TRUE(profile.localTime.has_value());
  EXPECT_EQ(profile.localTime->year, 2024);
  EXPECT_EQ(profile.localTime->day, 29);
  EXPECT_EQ(profile.localTime->second, 58);

  ASSERT_EQ(profile.messageBoxes.answers.size(), 1u);
  EXPECT_EQ(profile.messageBoxes.answers[0].answer, MessageBoxAnswer::No);
  EXPECT_EQ(profile.messageBoxes.defaultAnswer, MessageBoxAnswer::Cancel);

  ASSERT_EQ(profile.fileFaults.size(), 1u);
  const FileFault& fault = profile.fileFaults[0];
  EXPECT_EQ(Utf8(fault.path), "D:\\work\\log.txt");  // relative to the current folder
  EXPECT_EQ(fault.operation, FileOperation::Write);
  EXPECT_EQ(fault.error, 112u);
  EXPECT_EQ(fault.count, 2u);
  EXPECT_EQ(fault.after, 3u);

  EXPECT_EQ(profile.document["bios"]["version"], "V1.00L10");
  EXPECT_EQ(profile.sandbox, std::filesystem::path("/profiles/sandbox"));
}

TEST(MachineProfile, SandboxIsTakenRelativeToTheProfileFolder) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(ParseMachineProfile(R"({"sandbox": "drives/one"})", "/profiles", profile, error)) << error;
  EXPECT_EQ(profile.sandbox, std::filesystem::path("/profiles/drives/one"));
  ASSERT_TRUE(ParseMachineProfile(R"({"sandbox": "/var/machine"})", "/profiles", profile, error)) << error;
  EXPECT_EQ(profile.sandbox, std::filesystem::path("/var/machine"));
}

struct BadProfile {
  const char* json;
  const char* error;  // the start of the expected message
};

TEST(MachineProfile, BadProfilesNameTheMemberAtFault) {
  const BadProfile cases[] = {
      {R"({"windows": {"build": 1)", "not valid JSON: "},
      {R"([1, 2])", "/: expected an object"},
      {R"({"windows": 10})", "/windows: expected an object"},
      {R"({"windows": {"build": [19045]}})", "/windows/build: expected an unsigned number"},
      {R"({"windows": {"minor": -1}})", "/windows/minor: expected an unsigned number"},
      {R"({"windows": {"major": null}})", "/windows/major: missing"},
      {R"({"windows": {"uiLanguage": 70000}})", "/windows/uiLanguage: out of range (at most 65535)"},
      {R"({"windows": {"administrator": 1}})", "/windows/administrator: expected true or false"},
      {R"({"windows": {"processor": "arm64"}})", "/windows/processor: \"arm64\" is none of \"x64\", \"x86\""},
      {R"({"folders": {"temp": "Temp"}})", "/folders/temp: \"Temp\" is not a full Windows path"},
      {R"({"folders": {"system": "C:\\"}})", "/folders/system: "},
      {R"({"environment": {"PATH": 5}})", "/environment/PATH: expected a string"},
      {R"({"localTime": "2024-13-01T00:00:00"})", "/localTime: \"2024-13-01T00:00:00\" is not a time"},
      {R"({"localTime": "2024-01-01 00:00:00"})", "/localTime: "},
      {R"({"messageBoxes": {"answers": {}}})", "/messageBoxes/answers: expected a list"},
      {R"({"messageBoxes": {"answers": [{"contains": "a", "answer": "ok"}, {"contains": "b", "answer": "later"}]}})",
       "/messageBoxes/answers/1/answer: \"later\" is none of"},
      {R"({"messageBoxes": {"default": "maybe"}})", "/messageBoxes/default: "},
      {R"({"faults": {"files": [{"path": "C:\\x", "operation": "rename", "error": 5}]}})",
       "/faults/files/0/operation: \"rename\" is none of"},
      {R"({"faults": {"files": [{"path": "C:\\x", "operation": "open"}]}})", "/faults/files/0/error: missing"},
      {R"({"faults": {"files": [{"path": "\\\\server\\x", "operation": "open", "error": 5}]}})",
       "/faults/files/0/path: "},
      {R"({"faults": {"files": [{"path": "C:\\x", "operation": "open", "error": 5, "count": "once"}]}})",
       "/faults/files/0/count: not a number"},
      {R"({"sandbox": 3})", "/sandbox: expected a folder name"},
      {R"({"windows": {"admin": true}})", "/windows/admin: unknown member"},
      {R"({"windows": {"privileges": {"SeShutdownPrivilege": true}}})",
       "/windows/privileges/SeShutdownPrivilege: expected a string"},
      {R"({"windows": {"privileges": {"SeShutdownPrivilege": "held"}}})",
       "/windows/privileges/SeShutdownPrivilege: \"held\" is none of \"enabled\", \"disabled\""},
      {R"({"windows": {"privileges": {"SeRebootPrivilege": "enabled"}}})",
       "/windows/privileges/SeRebootPrivilege: is not a privilege Windows knows"},
      {R"({"windows": {"keyboardLayout": "0x1234567890"}})", "/windows/keyboardLayout: out of range"},
      {R"({"windows": {"firmwareFunctions": ["GetFirmwareEnvironmentVariableA"]}})",
       "/windows/firmwareFunctions/0: \"GetFirmwareEnvironmentVariableA\" is none of"},
      {R"({"faults": {"exitWindow": 5}})", "/faults/exitWindow: unknown member"},
      {R"({"faults": {"shellExecute": 42}})", "/faults/shellExecute: a failing ShellExecuteW returns at most 32"},
  };
  for (const BadProfile& c : cases) {
    SCOPED_TRACE(c.json);
    MachineProfile profile;
    std::string error;
    EXPECT_FALSE(ParseMachineProfile(c.json, "/profiles", profile, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(MachineProfile, WindowsCallsAroundTheRun) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(ParseMachineProfile("{}", {}, profile, error)) << error;
  const WindowsFacts& defaults = profile.windows;
  ASSERT_EQ(defaults.privileges.size(), 2u);
  EXPECT_EQ(Utf8(defaults.privileges[0].name), "SeShutdownPrivilege");
  EXPECT_FALSE(defaults.privileges[0].enabled);
  EXPECT_EQ(Utf8(defaults.privileges[1].name), "SeSystemEnvironmentPrivilege");
  EXPECT_FALSE(defaults.privileges[1].enabled);
  EXPECT_EQ(defaults.keyboardLayout, 0x04090409u);
  EXPECT_TRUE(defaults.hasGetFirmwareVariable);
  EXPECT_TRUE(defaults.hasGetFirmwareVariableEx);
  EXPECT_EQ(profile.windowsFaults.exitWindows, 0u);
  EXPECT_EQ(profile.windowsFaults.shellExecute, 0u);

  // null takes a privilege out of the token; a list of entry points replaces the default's.
  const char* json = R"({
    "windows": {"privileges": {"SeShutdownPrivilege": null, "SeSystemEnvironmentPrivilege": "enabled"},
                "keyboardLayout": "0xE0010411", "firmwareFunctions": ["GetFirmwareEnvironmentVariableW"]},
    "faults": {"registerWindowClass": 1410, "createWindow": 1407, "exitWindows": 5, "shellExecute": 2}
  })";
  ASSERT_TRUE(ParseMachineProfile(json, {}, profile, error)) << error;
  ASSERT_EQ(profile.windows.privileges.size(), 1u);
  EXPECT_EQ(Utf8(profile.windows.privileges[0].name), "SeSystemEnvironmentPrivilege");
  EXPECT_TRUE(profile.windows.privileges[0].enabled);
  EXPECT_EQ(profile.windows.keyboardLayout, 0xE0010411u);
  EXPECT_TRUE(profile.windows.hasGetFirmwareVariable);
  EXPECT_FALSE(profile.windows.hasGetFirmwareVariableEx);
  EXPECT_EQ(profile.windowsFaults.registerWindowClass, 1410u);
  EXPECT_EQ(profile.windowsFaults.createWindow, 1407u);
  EXPECT_EQ(profile.windowsFaults.exitWindows, 5u);
  EXPECT_EQ(profile.windowsFaults.shellExecute, 2u);

  ASSERT_TRUE(ParseMachineProfile(R"({"windows": {"firmwareFunctions": []}})", {}, profile, error)) << error;
  EXPECT_FALSE(profile.windows.hasGetFirmwareVariable);
  EXPECT_FALSE(profile.windows.hasGetFirmwareVariableEx);
}

// A profile's null deletes the default's member, except the driver's "DriverVersion": null means none.
TEST(MachineProfile, NullDriverVersionSurvivesTheMerge) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(ParseMachineProfile(R"({"driver": {"DriverVersion": null, "kind": null}})", {}, profile, error)) << error;
  EXPECT_TRUE(profile.document["driver"]["DriverVersion"].is_null());
  EXPECT_FALSE(profile.document["driver"].contains("kind"));
}

}  // namespace
}  // namespace simulator::machine
