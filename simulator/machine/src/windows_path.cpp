#include "simulator/machine/windows_path.h"

#include <array>

#include "base/text.h"

namespace simulator::machine {
namespace {

using platform::Win32Error;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsInvalidNameUnit(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// CON, NUL, COM1 ... name devices in every folder, also with an extension ("nul.txt").
bool IsDeviceName(std::u16string_view name) {
  const size_t dot = name.find(u'.');
  std::u16string_view stem = base::TrimBlanks(name.substr(0, dot));
  static constexpr std::array<std::u16string_view, 4> kPlain = {u"CON", u"PRN", u"AUX", u"NUL"};
  for (std::u16string_view device : kPlain) {
    if (base::EqualsIgnoreCase(stem, device)) return true;
  }
  if (stem.size() == 4 && stem[3] >= u'1' && stem[3] <= u'9') {
    return base::EqualsIgnoreCase(stem.substr(0, 3), u"COM") || base::EqualsIgnoreCase(stem.substr(0, 3), u"LPT");
  }
  return false;
}

// Windows drops trailing dots and blanks of a name ("name. " is "name").
std::u16string_view WithoutTrailingDotsAndBlanks(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  return name;
}

Win32Error AppendComponents(std::u16string_view rest, std::vector<std::u16string>& components) {
  size_t start = 0;
  bool lastIsDevice = false;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(start, end - start);
    start = end + 1;
    lastIsDevice = false;
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    for (char16_t c : name) {
      if (IsInvalidNameUnit(c)) return platform::kErrorInvalidName;
    }
    const std::u16string_view kept = WithoutTrailingDotsAndBlanks(name);
    if (kept.empty()) continue;
    if (kept.size() > kMaxComponentUnits) return platform::kErrorInvalidName;
    lastIsDevice = IsDeviceName(kept);
    components.emplace_back(kept);
  }
  return lastIsDevice ? platform::kErrorBadPathName : platform::kErrorSuccess;
}

}  // namespace

std::u16string WindowsPath::Text() const {
  std::u16string text{drive, u':'};
  if (components.empty()) return text + u'\\';
  for (const std::u16string& component : components) {
    text += u'\\';
    text += component;
  }
  return text;
}

Win32Error ResolveWindowsPath(std::u16string_view path, const WindowsPath& currentFolder, WindowsPath& full) {
  if (path.empty()) return platform::kErrorPathNotFound;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return platform::kErrorBadPathName;

  WindowsPath result;
  std::u16string_view rest = path;
  if (path.size() >= 2 && path[1] == u':') {
    if (!IsDriveLetter(path[0])) return platform::kErrorInvalidName;
    result.drive = base::ToUpper(path[0]);
    rest = path.substr(2);
    const bool relativeOnDrive = rest.empty() || !IsSeparator(rest[0]);
    if (relativeOnDrive && result.drive == currentFolder.drive) result.components = currentFolder.components;
  } else {
    result.drive = currentFolder.drive;
    if (!IsSeparator(path[0])) result.components = currentFolder.components;
  }

  if (Win32Error error = AppendComponents(rest, result.components); error != platform::kErrorSuccess) {
    return error;
  }
  if (result.Text().size() > kMaxPathUnits) return platform::kErrorFilenameExcedRange;
  full = std::move(result);
  return platform::kErrorSuccess;
}

Win32Error ParseAbsoluteWindowsPath(std::u16string_view path, WindowsPath& full) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || !IsSeparator(path[2])) {
    return platform::kErrorBadPathName;
  }
  return ResolveWindowsPath(path, WindowsPath{}, full);
}

}  // namespace simulator::machine
