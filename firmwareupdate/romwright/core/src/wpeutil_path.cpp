/*
 * Builds the full path of wpeutil.exe inside the system folder, leaving path untouched unless both
 * steps succeed.
 */
#include "wpeutil_path.h"

#include "romwright/core/folders.h"

namespace romwright {

bool WpeutilPath(platform::OsVersion& os, std::u16string& path) {
  std::u16string folder;
  if (os.SystemFolder(folder) != platform::kErrorSuccess) return false;
  if (!AppendPathComponent(folder, u"wpeutil.exe")) return false;
  path = std::move(folder);
  return true;
}

}  // namespace romwright
