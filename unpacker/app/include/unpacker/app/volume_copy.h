// Writing the package's cabinet volumes into the temporary folder, and the destination's folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace unpacker {

enum class VolumeCopyResult {
  Copied,
  CannotCreate,  // the volume file could not be created
  Damaged,       // the size line is not a number, or the package ends before the volume does
};

// Creates `path` (write access, shared for reading, open or create) and copies the number of
// bytes that `sizeLine` gives from the current position of `package`, `chunkBytes` per read.
// The results of the writes are not looked at. A volume cut short stays behind, partly written.
VolumeCopyResult CopyVolumeFile(platform::FileSystem& files, platform::File& package, std::u16string_view sizeLine,
                                const std::u16string& path, uint32_t chunkBytes);

// Creates every folder of `folder`'s chain: the prefix before each backslash from index 4 on
// (within the first 260 code units), then `folder` itself. Results are not looked at.
void CreateFolderChain(platform::FileSystem& files, const std::u16string& folder);

}  // namespace unpacker
