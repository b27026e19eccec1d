/*
 * Runs a table of small batch texts through RunBatch against one scratch sandbox. It checks the
 * exit code and printed output of each, then the file that the redirecting case wrote.
 */
#include "batch_interpreter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "scratch_sandbox.h"

namespace simulator::standins {
namespace {

TEST(BatchInterpreterTest, RunsWhatAnInstallationBatchFileNeeds) {
  machine::testing::ScratchSandbox sandbox;
  struct Case {
    const char* batch;
    uint32_t exitCode;
    const char* output;
  } cases[] = {
      {"@echo off\r\nrem note\r\n:: note\r\necho hello world\r\necho.\r\n", 0, "hello world\n\n"},
      {"echo a>C:\\work\\m.txt\r\necho b >> m.txt\r\nexit /b 4\r\necho never\r\n", 4, ""},
      {"exit 2", 2, ""},
      {"exit /b", 0, ""},
      {"copy a b\r\n", 9009, "'copy' is not recognized as an internal or external command,\noperable program or batch file.\n"},
      {"echo x > C:\\nowhere\\m.txt\r\n", 1, "The system cannot find the path specified.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(RunBatch(c.batch, sandbox.Make(), out), c.exitCode) << c.batch;
    EXPECT_EQ(out.str(), c.output) << c.batch;
  }
  // The blank before ">>" stays in the echoed text, hence "b \r\n".
  EXPECT_EQ(sandbox.Read("work/m.txt"), "a\r\nb \r\n");
}

}  // namespace
}  // namespace simulator::standins
