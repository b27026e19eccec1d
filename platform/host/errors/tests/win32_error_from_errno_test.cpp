#include "platform/host/win32_error_from_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::host {
namespace {

// The file calls' and the process calls' errors share the table; those the two once read apart.
TEST(Win32ErrorFromErrnoTest, FileAndProcessErrors) {
  const struct {
    int error;
    Win32Error expected;
  } cases[] = {
      {0, kErrorSuccess},
      {ENOENT, kErrorFileNotFound},
      {ENOTDIR, kErrorPathNotFound},
      {EISDIR, kErrorAccessDenied},
      {ETXTBSY, kErrorSharingViolation},
      {ENOEXEC, kErrorBadExeFormat},
      {EAGAIN, kErrorNotEnoughMemory},
      {ENAMETOOLONG, kErrorFilenameExcedRange},
      {EXDEV, 31u},
  };
  for (const auto& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.error), c.expected) << c.error;
}

}  // namespace
}  // namespace platform::host
