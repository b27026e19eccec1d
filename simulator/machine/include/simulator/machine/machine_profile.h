// The machine profile: one notebook described in JSON. Every member is optional; what a profile
// leaves out comes from the default machine (default_machine.json, compiled in). Members this
// code does not know are kept in `document` for the parts of the simulator that read them.
//
// ROMWRIGHT_MACHINE names the profile file (without it the default machine runs);
// ROMWRIGHT_SANDBOX overrides the profile's sandbox folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/system.h"
#include "simulator/machine/file_faults.h"

namespace simulator::machine {

enum class Processor { X64, X86 };
enum class BootMode { Uefi, Legacy };

// A privilege the process token holds, and whether it starts enabled.
struct HeldPrivilege {
  std::u16string name;  // as Windows spells it ("SeShutdownPrivilege")
  bool enabled = false;
};

struct WindowsFacts {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t servicePackMajor = 0;
  Processor processor = Processor::X64;
  bool windowsPE = false;
  bool administrator = true;
  BootMode bootMode = BootMode::Uefi;
  uint16_t uiLanguage = 1033;  // LANGID of the user interface
  std::vector<HeldPrivilege> privileges;  // of the process token, in the profile's order
  uint32_t keyboardLayout = 0x04090409;   // GetKeyboardLayout's handle
  // Which of GetFirmwareEnvironmentVariableW / ...ExW kernel32 resolves.
  bool hasGetFirmwareVariable = true;
  bool hasGetFirmwareVariableEx = true;
};

// Faults of the Windows calls around the update program's run; 0 is no fault.
struct WindowsFaults {
  uint32_t registerWindowClass = 0;  // RegisterClassExW fails with this error
  uint32_t createWindow = 0;         // CreateWindowExW fails with this error
  uint32_t exitWindows = 0;          // ExitWindowsEx fails with this error
  uint32_t shellExecute = 0;         // ShellExecuteW returns this value (at most 32)
};

// Full Windows paths. `temp` ends with a backslash (as GetTempPathW gives it), the others do not.
struct Folders {
  std::u16string temp;
  std::u16string system;
  std::u16string commonAppData;
  std::u16string windows;
  std::u16string current;
  std::u16string program;  // the program's own file
};

enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

struct ScriptedAnswer {
  std::u16string contains;  // the first entry whose text occurs in the message answers it
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
};

struct MessageBoxScript {
  std::vector<ScriptedAnswer> answers;
  std::optional<MessageBoxAnswer> defaultAnswer;  // for messages no entry matches
};

struct MachineProfile {
  WindowsFacts windows;
  Folders folders;
  // Names as the profile spells them (lookups ignore case), with SystemRoot, windir,
  // ProgramData, TEMP and TMP derived from the folders unless the profile sets them.
  std::vector<std::pair<std::u16string, std::u16string>> environment;
  std::optional<platform::LocalTime> localTime;  // a fixed clock; else the host's local time
  MessageBoxScript messageBoxes;
  std::vector<FileFault> fileFaults;  // paths resolved to full Windows paths
  WindowsFaults windowsFaults;
  std::filesystem::path sandbox;      // host folder holding one folder per drive
  std::filesystem::path file;         // the profile file; empty for the default machine
  nlohmann::json document;            // the default machine with the profile merged in
};

// The compiled-in default machine.
std::string_view DefaultMachineJson();

// `${TMPDIR:-/tmp}/romwright-machine-<uid>`: the default machine's sandbox.
std::filesystem::path DefaultSandboxFolder();

// Parses profile text. A relative sandbox is taken relative to `profileFolder`; a profile without
// a sandbox uses "sandbox" there, or DefaultSandboxFolder() when `profileFolder` is empty. On
// failure `error` names the JSON member at fault ("/windows/build: ...").
bool ParseMachineProfile(std::string_view json, const std::filesystem::path& profileFolder,
                         MachineProfile& profile, std::string& error);

// Loads `profileFile` (the default machine when null or empty) and applies `sandboxOverride`
// (when not null or empty). Errors name the file.
bool LoadMachineProfile(const char* profileFile, const char* sandboxOverride, MachineProfile& profile,
                        std::string& error);

// LoadMachineProfile with ROMWRIGHT_MACHINE and ROMWRIGHT_SANDBOX.
bool LoadMachineProfileFromEnvironment(MachineProfile& profile, std::string& error);

// Creates the drive folders of the profile's folders in the sandbox, and makes "wpeutil.exe" in
// the system folder present exactly when the machine runs Windows PE (that is how Windows PE is
// told apart).
bool PrepareSandbox(const MachineProfile& profile, std::string& error);

}  // namespace simulator::machine
