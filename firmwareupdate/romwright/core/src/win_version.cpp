/*
 * Records the processor class and the Windows version numbers from the platform's version query.
 * It also tests for Windows 8 or later and for an environment where the wpeutil tool exists.
 */
#include "romwright/core/win_version.h"

#include "wpeutil_path.h"

namespace romwright {
namespace {

uint32_t ProcessorClassOf(uint16_t architecture) {
  switch (architecture) {
    case 0: return CWinVersion::kProcessorX86;
    case 6:
    case 9:
    case 10: return CWinVersion::kProcessor64Bit;
    default: return CWinVersion::kProcessorUnknown;
  }
}

}  // namespace

CWinVersion::CWinVersion(platform::OsVersion& os) {
  uint16_t architecture = 0;
  // On a failed query, processorClass_ keeps its initial value.
  if (os.NativeProcessorArchitecture(architecture)) processorClass_ = ProcessorClassOf(architecture);

  platform::OsVersionRecord record;
  // A failed basic query leaves every version field at its initial value.
  if (!os.VersionEx(false, record)) return;
  // Only NT versions above 4 know the extended record.
  if (record.platformId == platform::kVerPlatformWin32Nt && record.major > 4) {
    platform::OsVersionRecord extended;
    if (os.VersionEx(true, extended)) {
      record = extended;
      servicePackMajor_ = extended.servicePackMajor;
    }
  }
  major_ = record.major;
  minor_ = record.minor;
  build_ = record.build;
}

bool IsWindows8OrLater(const CWinVersion& version) {
  // Version 6.1 gives false; 6.2 and 10.0 give true.
  return version.major() > 6 || (version.major() == 6 && version.minor() > 1);
}

bool IsWindowsPE(platform::OsVersion& os, platform::FileSystem& files) {
  std::u16string path;
  return WpeutilPath(os, path) && files.Exists(path);
}

}  // namespace romwright
