#include "profile_sections.h"

#include <cstdio>

#include "base/text.h"
#include "profile_members.h"
#include "simulator/machine/windows_path.h"

namespace simulator::machine {
namespace {

using nlohmann::json;

template <typename Enum>
struct NamedValue {
  const char* name;
  Enum value;
};

template <typename Enum, size_t N>
bool ReadChoice(ProfileObject& object, const char* name, const NamedValue<Enum> (&choices)[N], Enum& out) {
  std::u16string text;
  if (!object.Text(name, text)) return false;
  std::string allowed;
  for (const NamedValue<Enum>& choice : choices) {
    if (base::ToUtf8(text) == choice.name) {
      out = choice.value;
      return true;
    }
    allowed += allowed.empty() ? "" : ", ";
    allowed += std::string("\"") + choice.name + "\"";
  }
  return object.Fail(name, "\"" + base::ToUtf8(text) + "\" is none of " + allowed);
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

bool ReadUnsigned32(ProfileObject& object, const char* name, uint32_t& out) {
  uint64_t value = 0;
  if (!object.Unsigned(name, UINT32_MAX, value)) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

bool ReadWindows(const json& document, WindowsFacts& windows, std::string& error) {
  ProfileObject object(document.at("windows"), "/windows", error);
  uint64_t language = 0;
  if (!object.IsObject() || !ReadUnsigned32(object, "major", windows.major) ||
      !ReadUnsigned32(object, "minor", windows.minor) || !ReadUnsigned32(object, "build", windows.build) ||
      !ReadUnsigned32(object, "servicePackMajor", windows.servicePackMajor) ||
      !ReadChoice(object, "processor", kProcessors, windows.processor) ||
      !object.Bool("windowsPE", windows.windowsPE) || !object.Bool("administrator", windows.administrator) ||
      !ReadChoice(object, "bootMode", kBootModes, windows.bootMode) ||
      !object.Unsigned("uiLanguage", UINT16_MAX, language)) {
    return false;
  }
  windows.uiLanguage = static_cast<uint16_t>(language);
  return true;
}

bool ReadFolder(ProfileObject& object, const char* name, std::u16string& out) {
  std::u16string text;
  if (!object.Text(name, text)) return false;
  WindowsPath path;
  if (ParseAbsoluteWindowsPath(text, path) != platform::kErrorSuccess || path.components.empty()) {
    return object.Fail(name, "\"" + base::ToUtf8(text) + "\" is not a full Windows path below a drive (\"C:\\...\")");
  }
  out = path.Text();
  return true;
}

bool ReadFolders(const json& document, Folders& folders, std::string& error) {
  ProfileObject object(document.at("folders"), "/folders", error);
  if (!object.IsObject() || !ReadFolder(object, "temp", folders.temp) ||
      !ReadFolder(object, "system", folders.system) || !ReadFolder(object, "commonAppData", folders.commonAppData) ||
      !ReadFolder(object, "windows", folders.windows) || !ReadFolder(object, "current", folders.current) ||
      !ReadFolder(object, "program", folders.program)) {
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

bool ReadEnvironment(const json& document, MachineProfile& profile, std::string& error) {
  ProfileObject object(document.at("environment"), "/environment", error);
  if (!object.IsObject()) return false;
  profile.environment.clear();
  const json& variables = document.at("environment");
  for (auto it = variables.begin(); it != variables.end(); ++it) {
    std::u16string value;
    if (!object.Text(it.key().c_str(), value)) return false;
    profile.environment.emplace_back(base::FromUtf8(it.key()), std::move(value));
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
  time = platform::LocalTime{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                             static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                             0};
  return true;
}

bool ReadLocalTime(const json& document, MachineProfile& profile, std::string& error) {
  ProfileObject object(document, "", error);
  profile.localTime.reset();
  std::u16string text;
  if (!object.Has("localTime")) return true;
  if (!object.Text("localTime", text)) return false;
  platform::LocalTime time;
  if (!ParseTimestamp(base::ToUtf8(text), time)) {
    return object.Fail("localTime", "\"" + base::ToUtf8(text) + "\" is not a time \"YYYY-MM-DDThh:mm:ss\"");
  }
  profile.localTime = time;
  return true;
}

bool ReadMessageBoxes(const json& document, MessageBoxScript& script, std::string& error) {
  ProfileObject object(document.at("messageBoxes"), "/messageBoxes", error);
  if (!object.IsObject()) return false;
  script = MessageBoxScript{};
  if (object.Has("default")) {
    MessageBoxAnswer answer{};
    if (!ReadChoice(object, "default", kAnswers, answer)) return false;
    script.defaultAnswer = answer;
  }
  if (!object.Has("answers")) return true;
  const json& answers = object.Member("answers");
  if (!answers.is_array()) return object.Fail("answers", "expected an array, found " + DescribeType(answers));
  for (size_t i = 0; i < answers.size(); ++i) {
    ProfileObject entry(answers[i], object.PathOf("answers") + "/" + std::to_string(i), error);
    ScriptedAnswer scripted;
    if (!entry.IsObject() || !entry.Text("contains", scripted.contains) ||
        !ReadChoice(entry, "answer", kAnswers, scripted.answer)) {
      return false;
    }
    script.answers.push_back(std::move(scripted));
  }
  return true;
}

bool ReadFileFault(ProfileObject& entry, const WindowsPath& current, FileFault& fault) {
  std::u16string path;
  if (!entry.IsObject() || !entry.Text("path", path) || !ReadChoice(entry, "operation", kOperations, fault.operation) ||
      !ReadUnsigned32(entry, "error", fault.error)) {
    return false;
  }
  uint64_t count = 1;
  uint64_t after = 0;
  if (!entry.OptionalUnsigned("count", UINT32_MAX, count) || !entry.OptionalUnsigned("after", UINT32_MAX, after)) {
    return false;
  }
  WindowsPath full;
  if (ResolveWindowsPath(path, current, full) != platform::kErrorSuccess) {
    return entry.Fail("path", "\"" + base::ToUtf8(path) + "\" is not a valid Windows path");
  }
  fault.path = full.Text();
  fault.count = static_cast<uint32_t>(count);
  fault.after = static_cast<uint32_t>(after);
  return true;
}

bool ReadFaults(const json& document, MachineProfile& profile, std::string& error) {
  ProfileObject object(document.at("faults"), "/faults", error);
  if (!object.IsObject()) return false;
  profile.fileFaults.clear();
  if (!object.Has("files")) return true;
  const json& files = object.Member("files");
  if (!files.is_array()) return object.Fail("files", "expected an array, found " + DescribeType(files));
  WindowsPath current;
  ParseAbsoluteWindowsPath(profile.folders.current, current);
  for (size_t i = 0; i < files.size(); ++i) {
    ProfileObject entry(files[i], object.PathOf("files") + "/" + std::to_string(i), error);
    FileFault fault;
    if (!ReadFileFault(entry, current, fault)) return false;
    profile.fileFaults.push_back(std::move(fault));
  }
  return true;
}

}  // namespace

bool ReadProfileSections(const json& document, MachineProfile& profile, std::string& error) {
  ProfileObject root(document, "", error);
  for (const char* section : {"windows", "folders", "environment", "messageBoxes", "faults"}) {
    if (!root.Has(section)) return root.Fail(section, "missing");
  }
  return ReadWindows(document, profile.windows, error) && ReadFolders(document, profile.folders, error) &&
         ReadEnvironment(document, profile, error) && ReadLocalTime(document, profile, error) &&
         ReadMessageBoxes(document, profile.messageBoxes, error) && ReadFaults(document, profile, error);
}

}  // namespace simulator::machine
