#include "simulator/machine/sandbox.h"

#include <system_error>
#include <utility>

#include "base/text.h"

namespace simulator::machine {
namespace {

namespace fs = std::filesystem;

std::string HostName(const std::u16string& name) { return base::ToUtf8(name); }

// The entry of `folder` that is `name` without regard to case: the exact spelling first, then
// any other. Empty when there is none.
std::string FindEntry(const fs::path& folder, const std::u16string& name) {
  const std::string exact = HostName(name);
  std::error_code error;
  if (fs::symlink_status(folder / exact, error).type() != fs::file_type::not_found && !error) return exact;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (base::EqualsIgnoreCase(base::FromUtf8(candidate), name)) return candidate;
  }
  return {};
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

Sandbox::Sandbox(std::filesystem::path root, WindowsPath currentFolder)
    : root_(std::move(root)), currentFolder_(std::move(currentFolder)) {}

platform::Win32Error Sandbox::Locate(std::u16string_view path, SandboxEntry& entry) const {
  SandboxEntry found;
  if (platform::Win32Error error = ResolveWindowsPath(path, currentFolder_, found.windowsPath);
      error != platform::kErrorSuccess) {
    return error;
  }
  found.hostPath = root_ / HostName(std::u16string(1, found.windowsPath.drive));
  bool present = IsFolder(found.hostPath);
  const std::vector<std::u16string>& components = found.windowsPath.components;
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    if (last) found.parentIsFolder = present;
    std::string name = present ? FindEntry(found.hostPath, components[i]) : std::string();
    if (name.empty()) {
      present = false;
      name = HostName(components[i]);
    }
    found.hostPath /= name;
    if (present && !last) present = IsFolder(found.hostPath);
  }
  if (components.empty()) found.parentIsFolder = present;
  std::error_code error;
  const fs::file_status status = fs::status(found.hostPath, error);
  found.exists = present && fs::exists(status);
  found.isFolder = found.exists && fs::is_directory(status);
  entry = std::move(found);
  return platform::kErrorSuccess;
}

bool Sandbox::CreateFolders(const WindowsPath& folder) const {
  SandboxEntry entry;
  if (Locate(folder.Text(), entry) != platform::kErrorSuccess) return false;
  std::error_code error;
  fs::create_directories(entry.hostPath, error);
  return !error && IsFolder(entry.hostPath);
}

}  // namespace simulator::machine
