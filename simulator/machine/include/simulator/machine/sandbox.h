// The machine's drives as folders of the host: "C:\ProgramData\X\y.ini" lives at
// "<sandbox>/C/ProgramData/X/y.ini". Names match without case, as on Windows: an existing entry
// is found whatever the case of the name asked for; a new one is created with the case given.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/win32_codes.h"
#include "simulator/machine/windows_path.h"

namespace simulator::machine {

// Where a Windows path lands in the sandbox, and what is there now.
struct SandboxEntry {
  WindowsPath windowsPath;         // the full Windows path
  std::filesystem::path hostPath;  // existing names with their own case, new ones as given
  bool parentIsFolder = false;     // every folder above the last name exists
  bool exists = false;
  bool isFolder = false;
};

class Sandbox {
 public:
  Sandbox(std::filesystem::path root, WindowsPath currentFolder);

  // Resolves `path` (see ResolveWindowsPath) and finds it in the sandbox.
  platform::Win32Error Locate(std::u16string_view path, SandboxEntry& entry) const;

  // Creates the folder and every folder above it (with the case given where they are missing).
  bool CreateFolders(const WindowsPath& folder) const;

  const std::filesystem::path& root() const { return root_; }
  const WindowsPath& currentFolder() const { return currentFolder_; }

 private:
  std::filesystem::path root_;
  WindowsPath currentFolder_;
};

}  // namespace simulator::machine
