#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "test_resources.h"

namespace platform::win32 {
namespace {

using namespace testing;

std::string Text(std::span<const uint8_t> data) { return std::string(data.begin(), data.end()); }

class Win32ResourcesTest : public ::testing::Test {
 protected:
  Resources& resources = *ProcessPlatform().resources;

  std::u16string ProgramPath() {
    std::u16string path;
    EXPECT_EQ(ProcessPlatform().system->ProgramPath(path), kErrorSuccess);
    return path;
  }
};

TEST_F(Win32ResourcesTest, FindsRcDataInTheOwnModuleAndInTheSameFileLoadedAsData) {
  for (const std::u16string& file : {std::u16string(), ProgramPath()}) {
    SCOPED_TRACE(file.empty() ? "own module" : "data file");
    std::unique_ptr<ResourceModule> module;
    ASSERT_EQ(resources.OpenModule(file, module), kErrorSuccess);
    std::span<const uint8_t> data;
    ResourceStep step = ResourceStep::Find;
    ASSERT_EQ(module->FindRcData(kRcDataText, data, step), kErrorSuccess);
    EXPECT_EQ(Text(data), "Romwright");
  }
}

TEST_F(Win32ResourcesTest, ReportsTheStepThatFailed) {
  std::unique_ptr<ResourceModule> module;
  ASSERT_EQ(resources.OpenModule(u"", module), kErrorSuccess);
  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Lock;

  const Win32Error missing = module->FindRcData(kRcDataMissing, data, step);
  EXPECT_TRUE(missing == kErrorResourceNameNotFound || missing == kErrorResourceTypeNotFound) << missing;
  EXPECT_EQ(step, ResourceStep::Find);

  step = ResourceStep::Find;
  EXPECT_NE(module->FindRcData(kRcDataEmpty, data, step), kErrorSuccess);
  EXPECT_EQ(step, ResourceStep::Lock);
}

TEST_F(Win32ResourcesTest, OpeningAMissingFileFails) {
  std::unique_ptr<ResourceModule> module;
  EXPECT_NE(resources.OpenModule(u"C:\\no-such-folder\\payload.exe", module), kErrorSuccess);
  EXPECT_EQ(module, nullptr);
}

TEST_F(Win32ResourcesTest, LoadStringReturnsTheWholeTextOrNothing) {
  EXPECT_EQ(resources.LoadString(kString), u"Windows tier string");
  EXPECT_EQ(resources.LoadString(kStringMissing), u"");
}

}  // namespace
}  // namespace platform::win32
