/*
 * Tests CWinVersion, IsWindows8OrLater and IsWindowsPE over FakeOsVersion. The processor class
 * follows the native architecture value and is unknown when no value is reported. Major, minor and
 * build come from the basic record. The extended record is queried for NT 6.1 but not for NT 4.0
 * or a non-NT platform, and the service pack comes from it alone. A failed basic query leaves the
 * numbers at zero and skips the extended query.
 */
#include "romwright/core/win_version.h"

#include <gtest/gtest.h>

#include <optional>

#include "fake_os_version.h"
#include "memory_file_system.h"

namespace romwright {
namespace {

using testing_support::FakeOsVersion;

TEST(CWinVersion, ProcessorClassOfTheNativeArchitecture) {
  struct Case {
    std::optional<uint16_t> architecture;
    uint32_t processorClass;
  };
  // Architectures 6, 9 and 10 map to the 64-bit class and 0 to x86; 5 and 12 fall to unknown.
  const Case cases[] = {
      {0, CWinVersion::kProcessorX86},      {6, CWinVersion::kProcessor64Bit},
      {9, CWinVersion::kProcessor64Bit},    {10, CWinVersion::kProcessor64Bit},
      {5, CWinVersion::kProcessorUnknown},  {12, CWinVersion::kProcessorUnknown},
      {std::nullopt, CWinVersion::kProcessorUnknown},  // GetNativeSystemInfo not resolved
  };
  for (const Case& c : cases) {
    // The trace shows -1 for a missing architecture.
    SCOPED_TRACE(c.architecture ? int{*c.architecture} : -1);
    FakeOsVersion os;
    os.architecture = c.architecture;
    EXPECT_EQ(CWinVersion(os).processorClass(), c.processorClass);
  }
}

TEST(CWinVersion, TheExtendedRecordOnlyOnNtAboveVersion4) {
  struct Case {
    platform::OsVersionRecord record;
    bool extendedFails;
    int extendedQueries;
    uint32_t servicePackMajor;
  };
  // The service pack is read only from the extended query: the NT 4.0 row carries 6 in its record
  // yet expects 0, as does the 6.1 row whose extended query fails.
  const Case cases[] = {
      {{6, 1, 7601, platform::kVerPlatformWin32Nt, 1}, false, 1, 1},
      {{6, 1, 7601, platform::kVerPlatformWin32Nt, 1}, true, 1, 0},  // the basic record stands
      {{4, 0, 1381, platform::kVerPlatformWin32Nt, 6}, false, 0, 0},
      {{4, 10, 2222, 1, 0}, false, 0, 0},  // Windows 98
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.major);
    FakeOsVersion os;
    os.record = c.record;
    os.extendedFails = c.extendedFails;
    const CWinVersion version(os);
    EXPECT_EQ(os.extendedQueries, c.extendedQueries);
    EXPECT_EQ(version.major(), c.record.major);
    EXPECT_EQ(version.minor(), c.record.minor);
    EXPECT_EQ(version.build(), c.record.build);
    EXPECT_EQ(version.servicePackMajor(), c.servicePackMajor);
  }

  FakeOsVersion failing;
  // The basic query fails, so every number stays zero.
  failing.basicFails = true;
  const CWinVersion none(failing);
  EXPECT_EQ(none.major(), 0u);
  EXPECT_EQ(none.build(), 0u);
  EXPECT_EQ(failing.extendedQueries, 0);
}

TEST(IsWindows8OrLater, FromMajorAndMinor) {
  struct Case {
    uint32_t major;
    uint32_t minor;
    bool later;
  };
  // The boundary lies between 6.1 and 6.2; any higher major counts as later whatever its minor.
  const Case cases[] = {{5, 2, false}, {6, 0, false}, {6, 1, false}, {6, 2, true}, {6, 3, true}, {7, 0, true},
                        {10, 0, true}};
  for (const Case& c : cases) {
    FakeOsVersion os;
    os.record.major = c.major;
    os.record.minor = c.minor;
    EXPECT_EQ(IsWindows8OrLater(CWinVersion(os)), c.later) << c.major << "." << c.minor;
  }
}

TEST(IsWindowsPE, WpeutilInTheSystemFolder) {
  FakeOsVersion os;
  os.systemFolder = u"X:\\Windows\\System32";
  fakes::MemoryFileSystem files;
  EXPECT_FALSE(IsWindowsPE(os, files));
  files.SetFile(u"X:\\Windows\\wpeutil.exe", "MZ");  // elsewhere
  EXPECT_FALSE(IsWindowsPE(os, files));
  files.SetFile(u"X:\\Windows\\System32\\wpeutil.exe", "MZ");
  EXPECT_TRUE(IsWindowsPE(os, files));
  // A system folder that cannot be read makes the check false even though the file is there.
  os.systemFolderError = platform::kErrorInsufficientBuffer;
  EXPECT_FALSE(IsWindowsPE(os, files));
}

}  // namespace
}  // namespace romwright
