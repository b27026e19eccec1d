#include "profile_sections.h"

#include <cstdio>

#include "base/text.h"
#include "simulator/json_reader/json_object.h"
#include "simulator/machine/privileges.h"
#include "simulator/machine/windows_path.h"

namespace simulator::machine {
namespace {

using nlohmann::json;
using simulator::JsonObject;
using simulator::JsonReader;

template <typename Enum>
struct NamedValue {
  const char* name;
  Enum value;
};

template <typename Enum, size_t N>
bool ReadChoice(JsonObject& object, const char* name, const NamedValue<Enum> (&choices)[N], Enum& out) {
  std::string text;
  if (!object.Text(name, text)) return false;
  std::string allowed;
  for (const NamedValue<Enum>& choice : choices) {
    if (text == choice.name) {
      out = choice.value;
      return true;
    }
    allowed += allowed.empty() ? "" : ", ";
    allowed += std::string("\"") + choice.name + "\"";
  }
  return object.Fail(name, "\"" + text + "\" is none of " + allowed);
}

constexpr NamedValue<Processor> kProcessors[] = {{"x64", Processor::X64}, {"x86", Processor::X86}};
constexpr NamedValue<BootMode> kBootModes[] = {{"UEFI", BootMode::Uefi}, {"Legacy", BootMode::Legacy}};
constexpr NamedValue<MessageBoxAnswer> kAnswers[] = {{"ok", MessageBoxAnswer::Ok},
                                                     {"cancel", MessageBoxAnswer::Cancel},
                                                     {"yes", MessageBoxAnswer::Yes},
                                                     {"no", MessageBoxAnswer::No}};
constexpr NamedValue<FileOperation> kOperations[] = {{"open", FileOperation::Open},
                                                     {"read", FileOperation::Read},
                                                     {"write", FileOperation::Write},
                                                     {"delete", FileOperation::Delete},
                                                     {"create-folder", FileOperation::CreateFolder}};

constexpr NamedValue<bool> kPrivilegeStates[] = {{"enabled", true}, {"disabled", false}};

// Members of "privileges" set to null (a merge patch's way) are gone before this reads them.
bool ReadPrivileges(JsonObject& windows, std::vector<HeldPrivilege>& privileges) {
  privileges.clear();
  const json* member = windows.Optional("privileges");
  if (member == nullptr) return windows.ok();
  JsonObject object(windows.reader(), *member, windows.PathOf("privileges"));
  if (!object.ok()) return false;
  for (auto it = member->begin(); it != member->end(); ++it) {
    HeldPrivilege privilege{base::FromUtf8(it.key()), false};
    if (!PrivilegeLuid(privilege.name)) return object.Fail(it.key(), "is not a privilege Windows knows");
    if (!ReadChoice(object, it.key().c_str(), kPrivilegeStates, privilege.enabled)) return false;
    privileges.push_back(std::move(privilege));
  }
  return true;
}

constexpr const char* kGetVariable = "GetFirmwareEnvironmentVariableW";
constexpr const char* kGetVariableEx = "GetFirmwareEnvironmentVariableExW";

bool ReadFirmwareFunctions(JsonObject& windows, WindowsFacts& facts) {
  const json* member = windows.Optional("firmwareFunctions");
  if (member == nullptr) return windows.ok();
  facts.hasGetFirmwareVariable = facts.hasGetFirmwareVariableEx = false;
  JsonReader& reader = windows.reader();
  reader.Items(*member, windows.PathOf("firmwareFunctions"), [&](size_t, const json& item, const std::string& at) {
    std::string name;
    if (!reader.Text(item, at, name)) return;
    if (name == kGetVariable) {
      facts.hasGetFirmwareVariable = true;
    } else if (name == kGetVariableEx) {
      facts.hasGetFirmwareVariableEx = true;
    } else {
      reader.Fail(at, "\"" + name + "\" is none of \"" + kGetVariable + "\", \"" + kGetVariableEx + "\"");
    }
  });
  return reader.ok();
}

bool ReadWindows(const json& document, WindowsFacts& windows, JsonReader& reader) {
  JsonObject object(reader, document.at("windows"), "/windows");
  return object.Number("major", windows.major) && object.Number("minor", windows.minor) &&
         object.Number("build", windows.build) && object.Number("servicePackMajor", windows.servicePackMajor) &&
         ReadChoice(object, "processor", kProcessors, windows.processor) &&
         object.Flag("windowsPE", windows.windowsPE) && object.Flag("administrator", windows.administrator) &&
         ReadChoice(object, "bootMode", kBootModes, windows.bootMode) &&
         object.Number("uiLanguage", windows.uiLanguage) && ReadPrivileges(object, windows.privileges) &&
         object.Number("keyboardLayout", windows.keyboardLayout) && ReadFirmwareFunctions(object, windows) &&
         object.Finish();
}

bool ReadFolder(JsonObject& object, const char* name, std::u16string& out) {
  std::string text;
  if (!object.Text(name, text)) return false;
  WindowsPath path;
  if (ParseAbsoluteWindowsPath(base::FromUtf8(text), path) != platform::kErrorSuccess || path.components.empty()) {
    return object.Fail(name, "\"" + text + "\" is not a full Windows path below a drive (\"C:\\...\")");
  }
  out = path.Text();
  return true;
}

bool ReadFolders(const json& document, Folders& folders, JsonReader& reader) {
  JsonObject object(reader, document.at("folders"), "/folders");
  if (!ReadFolder(object, "temp", folders.temp) || !ReadFolder(object, "system", folders.system) ||
      !ReadFolder(object, "commonAppData", folders.commonAppData) || !ReadFolder(object, "windows", folders.windows) ||
      !ReadFolder(object, "current", folders.current) || !ReadFolder(object, "program", folders.program)) {
    return false;
  }
  folders.temp += u'\\';  // GetTempPathW's form
  return true;
}

void AddUnlessSet(std::vector<std::pair<std::u16string, std::u16string>>& environment, std::u16string name,
                  std::u16string value) {
  for (const auto& variable : environment) {
    if (base::EqualsIgnoreCase(variable.first, name)) return;
  }
  environment.emplace_back(std::move(name), std::move(value));
}

bool ReadEnvironment(const json& document, MachineProfile& profile, JsonReader& reader) {
  JsonObject object(reader, document.at("environment"), "/environment");
  if (!object.ok()) return false;
  profile.environment.clear();
  const json& variables = document.at("environment");
  for (auto it = variables.begin(); it != variables.end(); ++it) {
    std::string value;
    if (!object.Text(it.key(), value)) return false;
    profile.environment.emplace_back(base::FromUtf8(it.key()), base::FromUtf8(value));
  }
  const Folders& folders = profile.folders;
  const std::u16string tempWithoutSlash = folders.temp.substr(0, folders.temp.size() - 1);
  AddUnlessSet(profile.environment, u"SystemRoot", folders.windows);
  AddUnlessSet(profile.environment, u"windir", folders.windows);
  AddUnlessSet(profile.environment, u"ProgramData", folders.commonAppData);
  AddUnlessSet(profile.environment, u"TEMP", tempWithoutSlash);
  AddUnlessSet(profile.environment, u"TMP", tempWithoutSlash);
  return true;
}

bool ParseTimestamp(const std::string& text, platform::LocalTime& time) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute,
                                       &second, &tail) != 6) {
    return false;
  }
  if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  time = platform::LocalTime{static_cast<uint16_t>(year),
                             static_cast<uint16_t>(month),
                             static_cast<uint16_t>(day),
                             static_cast<uint16_t>(hour),
                             static_cast<uint16_t>(minute),
                             static_cast<uint16_t>(second),
                             0};
  return true;
}

bool ReadLocalTime(const json& document, MachineProfile& profile, JsonReader& reader) {
  JsonObject object(reader, document, "");
  profile.localTime.reset();
  std::string text;
  if (!object.Has("localTime")) return true;
  if (!object.Text("localTime", text)) return false;
  platform::LocalTime time;
  if (!ParseTimestamp(text, time)) {
    return object.Fail("localTime", "\"" + text + "\" is not a time \"YYYY-MM-DDThh:mm:ss\"");
  }
  profile.localTime = time;
  return true;
}

bool ReadMessageBoxes(const json& document, MessageBoxScript& script, JsonReader& reader) {
  JsonObject object(reader, document.at("messageBoxes"), "/messageBoxes");
  if (!object.ok()) return false;
  script = MessageBoxScript{};
  if (object.Has("default")) {
    MessageBoxAnswer answer{};
    if (!ReadChoice(object, "default", kAnswers, answer)) return false;
    script.defaultAnswer = answer;
  }
  const json* answers = object.Optional("answers");
  if (answers == nullptr) return true;
  reader.Items(*answers, object.PathOf("answers"), [&](size_t, const json& item, const std::string& at) {
    JsonObject entry(reader, item, at);
    ScriptedAnswer scripted;
    std::string contains;
    if (entry.Text("contains", contains) && ReadChoice(entry, "answer", kAnswers, scripted.answer)) {
      scripted.contains = base::FromUtf8(contains);
      script.answers.push_back(std::move(scripted));
    }
  });
  return reader.ok();
}

bool ReadFileFault(JsonObject& entry, const WindowsPath& current, FileFault& fault) {
  std::string path;
  if (!entry.Text("path", path) || !ReadChoice(entry, "operation", kOperations, fault.operation) ||
      !entry.Number("error", fault.error) || !entry.OptionalNumber("count", fault.count) ||
      !entry.OptionalNumber("after", fault.after)) {
    return false;
  }
  WindowsPath full;
  if (ResolveWindowsPath(base::FromUtf8(path), current, full) != platform::kErrorSuccess) {
    return entry.Fail("path", "\"" + path + "\" is not a valid Windows path");
  }
  fault.path = full.Text();
  return true;
}

bool ReadFaults(const json& document, MachineProfile& profile, JsonReader& reader) {
  JsonObject object(reader, document.at("faults"), "/faults");
  if (!object.ok()) return false;
  profile.fileFaults.clear();
  WindowsFaults& windows = profile.windowsFaults;
  windows = WindowsFaults{};
  if (!object.OptionalNumber("registerWindowClass", windows.registerWindowClass) ||
      !object.OptionalNumber("createWindow", windows.createWindow) ||
      !object.OptionalNumber("exitWindows", windows.exitWindows) ||
      !object.OptionalNumber("shellExecute", windows.shellExecute)) {
    return false;
  }
  if (windows.shellExecute > 32) return object.Fail("shellExecute", "a failing ShellExecuteW returns at most 32");
  const json* files = object.Optional("files");
  if (files == nullptr) return object.Finish();
  WindowsPath current;
  ParseAbsoluteWindowsPath(profile.folders.current, current);
  reader.Items(*files, object.PathOf("files"), [&](size_t, const json& item, const std::string& at) {
    JsonObject entry(reader, item, at);
    FileFault fault;
    if (ReadFileFault(entry, current, fault)) profile.fileFaults.push_back(std::move(fault));
  });
  return reader.ok() && object.Finish();
}

}  // namespace

bool ReadProfileSections(const json& document, MachineProfile& profile, std::string& error) {
  // The reader keeps only its first error, so it starts from an empty one of
  // its own.
  std::string found;
  JsonReader reader(found);
  JsonObject root(reader, document, "");
  for (const char* section : {"windows", "folders", "environment", "messageBoxes", "faults"}) {
    if (!root.Has(section)) root.Fail(section, "missing");
  }
  if (reader.ok() && ReadWindows(document, profile.windows, reader) && ReadFolders(document, profile.folders, reader) &&
      ReadEnvironment(document, profile, reader) && ReadLocalTime(document, profile, reader) &&
      ReadMessageBoxes(document, profile.messageBoxes, reader) && ReadFaults(document, profile, reader)) {
    return true;
  }
  error = found;
  return false;
}

}  // namespace simulator::machine
