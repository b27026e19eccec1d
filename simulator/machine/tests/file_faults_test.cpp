#include "simulator/machine/file_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace simulator::machine {
namespace {

std::vector<platform::Win32Error> Calls(FileFaults& faults, FileOperation operation, const char16_t* path, int n) {
  std::vector<platform::Win32Error> results;
  for (int i = 0; i < n; ++i) results.push_back(faults.Next(operation, path));
  return results;
}

TEST(FileFaults, FailsTheChosenCallsOfTheMatchingOperationAndPath) {
  FileFaults faults({FileFault{u"C:\\ProgramData\\log.txt", FileOperation::Open, 32, 2, 1}});
  using V = std::vector<platform::Win32Error>;
  EXPECT_EQ(Calls(faults, FileOperation::Read, u"C:\\ProgramData\\log.txt", 3), (V{0, 0, 0}));
  EXPECT_EQ(Calls(faults, FileOperation::Open, u"C:\\ProgramData\\other.txt", 3), (V{0, 0, 0}));
  // Names ignore case, as on Windows.
  EXPECT_EQ(Calls(faults, FileOperation::Open, u"c:\\PROGRAMDATA\\Log.TXT", 5), (V{0, 32, 32, 0, 0}));
}

TEST(FileFaults, FirstOfSeveralFiringFaultsWins) {
  FileFaults faults(
      {FileFault{u"C:\\f", FileOperation::Write, 112, 1, 1}, FileFault{u"C:\\f", FileOperation::Write, 29, 3, 0}});
  using V = std::vector<platform::Win32Error>;
  EXPECT_EQ(Calls(faults, FileOperation::Write, u"C:\\f", 4), (V{29, 112, 29, 0}));
}

}  // namespace
}  // namespace simulator::machine
