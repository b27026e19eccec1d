// Windows path rules, applied on any host: what GetFullPathNameW makes of a path and which paths
// CreateFileW turns away before it reaches a file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_codes.h"

namespace simulator::machine {

// A full path on a drive: "C:\ProgramData\X" is drive 'C' with components {"ProgramData", "X"}.
struct WindowsPath {
  char16_t drive = u'C';  // upper case
  std::vector<std::u16string> components;

  // "C:\" for the root, else "C:\a\b" (no trailing backslash).
  std::u16string Text() const;
};

// MAX_PATH less the terminator: the longest full path the non-long-path calls accept.
inline constexpr size_t kMaxPathUnits = 259;
// The longest name of one file or folder.
inline constexpr size_t kMaxComponentUnits = 255;

// Resolves `path` against `currentFolder` as Windows does: "\" and "/" both separate, "X:\..."
// is absolute, "X:name" and "name" are relative (to the current folder when it is on that drive),
// "\name" is rooted on the current drive, "." and ".." are resolved without leaving the drive, and
// trailing dots and blanks of a name are dropped. Errors: ERROR_PATH_NOT_FOUND for an empty path,
// ERROR_BAD_PATHNAME for UNC and device paths (the sandbox has neither), ERROR_INVALID_NAME for a
// name with <>:"|?* or a control character or longer than 255 units, ERROR_FILENAME_EXCED_RANGE
// when the full path is longer than 259 units.
platform::Win32Error ResolveWindowsPath(std::u16string_view path, const WindowsPath& currentFolder,
                                        WindowsPath& full);

// An absolute path ("X:\..."), as the profile gives its folders.
platform::Win32Error ParseAbsoluteWindowsPath(std::u16string_view path, WindowsPath& full);

}  // namespace simulator::machine
