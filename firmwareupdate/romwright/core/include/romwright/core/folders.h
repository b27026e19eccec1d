// Path joining and the access rule for the folders and files the program shares between users
// (the log and its folders, the fallback settings file).
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/system.h"

namespace romwright {

// Path buffers hold this many code units, terminator included.
inline constexpr size_t kMaxPathUnits = 260;

// Joins a folder and a name with one backslash, as PathAppendW does; false (and `path` unchanged)
// when the result would not fit a path buffer.
bool AppendPathComponent(std::u16string& path, std::u16string_view name);

// Opens the path for reading and writing (creating a missing file; a folder simply fails to open)
// and gives Everyone full access, inherited. Failures are ignored.
void ApplyAccessRule(platform::FileSystem& files, const std::u16string& path);

// Appends `name` to `path`, creates that folder if missing and applies the access rule; false
// only when the name cannot be appended.
bool AppendSharedFolder(platform::FileSystem& files, std::u16string& path, std::u16string_view name);

// Expands environment variables (in a path buffer) and takes a relative result relative to the
// program's folder.
std::u16string ResolveProgramRelativePath(platform::System& system, const std::u16string& path);

}  // namespace romwright
