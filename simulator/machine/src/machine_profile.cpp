#include "simulator/machine/machine_profile.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/text.h"
#include "profile_sections.h"
#include "simulator/machine/sandbox.h"

namespace simulator::machine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool ParseJson(std::string_view text, json& document, std::string& error) {
  try {
    document = json::parse(text);
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!document.is_object()) {
    error = "/: expected an object";
    return false;
  }
  return true;
}

bool ReadSandbox(const json& document, const fs::path& profileFolder, fs::path& sandbox, std::string& error) {
  const auto member = document.find("sandbox");
  if (member == document.end()) {
    sandbox = profileFolder.empty() ? DefaultSandboxFolder() : profileFolder / "sandbox";
    return true;
  }
  if (!member->is_string() || member->get_ref<const std::string&>().empty()) {
    error = "/sandbox: expected a folder name";
    return false;
  }
  sandbox = profileFolder / member->get_ref<const std::string&>();  // an absolute name replaces the folder
  return true;
}

// A merge patch deletes a member set to null, but "DriverVersion": null says the driver has none
// (simulator/driver/README.md), which the default machine's version must not fill in.
void KeepNullDriverVersion(const json& overlay, json& document) {
  const auto driver = overlay.find("driver");
  if (driver == overlay.end() || !driver->is_object()) return;
  const auto version = driver->find("DriverVersion");
  if (version != driver->end() && version->is_null()) document["driver"]["DriverVersion"] = nullptr;
}

bool ReadWholeFile(const fs::path& file, std::string& text) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  std::ostringstream content;
  content << stream.rdbuf();
  text = content.str();
  return !stream.bad();
}

}  // namespace

fs::path DefaultSandboxFolder() {
  const char* temp = std::getenv("TMPDIR");
  const fs::path folder = (temp != nullptr && *temp != '\0') ? fs::path(temp) : fs::path("/tmp");
  return folder / ("romwright-machine-" + std::to_string(getuid()));
}

bool ParseMachineProfile(std::string_view text, const fs::path& profileFolder, MachineProfile& profile,
                         std::string& error) {
  try {
    json document;
    if (!ParseJson(DefaultMachineJson(), document, error)) {
      error = "the default machine is " + error;
      return false;
    }
    json overlay;
    if (!ParseJson(text, overlay, error)) return false;
    document.merge_patch(overlay);
    KeepNullDriverVersion(overlay, document);

    MachineProfile parsed;
    if (!ReadProfileSections(document, parsed, error) ||
        !ReadSandbox(document, profileFolder, parsed.sandbox, error)) {
      return false;
    }
    parsed.document = std::move(document);
    profile = std::move(parsed);
    return true;
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
    return false;
  }
}

bool LoadMachineProfile(const char* profileFile, const char* sandboxOverride, MachineProfile& profile,
                        std::string& error) {
  MachineProfile loaded;
  if (profileFile == nullptr || *profileFile == '\0') {
    if (!ParseMachineProfile("{}", fs::path(), loaded, error)) return false;
  } else {
    const fs::path file(profileFile);
    std::string text;
    std::error_code ignored;
    if (!ReadWholeFile(file, text)) {
      const bool missing = !fs::exists(file, ignored);
      error = "machine profile " + file.string() + (missing ? ": no such file" : ": cannot be read");
      return false;
    }
    const fs::path absolute = fs::absolute(file, ignored);
    if (!ParseMachineProfile(text, absolute.parent_path(), loaded, error)) {
      error = "machine profile " + file.string() + ": " + error;
      return false;
    }
    loaded.file = absolute;
  }
  if (sandboxOverride != nullptr && *sandboxOverride != '\0') loaded.sandbox = sandboxOverride;
  profile = std::move(loaded);
  return true;
}

bool LoadMachineProfileFromEnvironment(MachineProfile& profile, std::string& error) {
  return LoadMachineProfile(std::getenv("ROMWRIGHT_MACHINE"), std::getenv("ROMWRIGHT_SANDBOX"), profile, error);
}

bool PrepareSandbox(const MachineProfile& profile, std::string& error) {
  WindowsPath current;
  ParseAbsoluteWindowsPath(profile.folders.current, current);
  const Sandbox sandbox(profile.sandbox, current);
  const Folders& folders = profile.folders;
  WindowsPath programFolder;
  ParseAbsoluteWindowsPath(folders.program, programFolder);
  programFolder.components.pop_back();
  for (const std::u16string& text : {folders.temp, folders.system, folders.commonAppData, folders.windows,
                                     folders.current, programFolder.Text()}) {
    WindowsPath folder;
    if (ParseAbsoluteWindowsPath(text, folder) != platform::kErrorSuccess || !sandbox.CreateFolders(folder)) {
      error = "sandbox " + profile.sandbox.string() + ": cannot create the folder for " + base::ToUtf8(text);
      return false;
    }
  }
  SandboxEntry wpeutil;
  if (sandbox.Locate(folders.system + u"\\wpeutil.exe", wpeutil) != platform::kErrorSuccess) return true;
  std::error_code ignored;
  if (profile.windows.windowsPE && !wpeutil.exists) {
    std::ofstream(wpeutil.hostPath, std::ios::binary).put('\0');
  } else if (!profile.windows.windowsPE && wpeutil.exists) {
    fs::remove(wpeutil.hostPath, ignored);
  }
  return true;
}

}  // namespace simulator::machine
