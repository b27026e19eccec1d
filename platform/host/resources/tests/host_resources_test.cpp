// HostResources with given own tables, and with other modules read through the FileSystem port.
#include <gtest/gtest.h>

#include "base/text.h"
#include "fake_file_system.h"
#include "platform/host/host_resources.h"
#include "platform/host/pe_image.h"
#include "test_files.h"

namespace platform::host {
namespace {

using testing::FakeFileSystem;

TEST(HostResources, StringWithoutEnglishFallsBackToTheLowestLanguage) {
  static constexpr ResourceString kStrings[] = {
      {5, 1041, u"ja"}, {5, 1036, u"fr"}, {6, 1041, u"only ja"}, {7, 2057, u"en-GB"}, {7, 1041, u"ja"}};
  FakeFileSystem files;
  const struct {
    uint16_t language;
    uint32_t id;
    std::u16string expected;
  } cases[] = {
      {1033, 5, u"fr"},   {0x0407, 5, u"fr"}, {1041, 5, u"ja"}, {1033, 6, u"only ja"},
      {1033, 7, u"en-GB"},  // same primary language before any other
      {1036, 7, u"ja"},     // neither French nor 1033: lowest language
  };
  for (const auto& c : cases) {
    HostResources resources(files, c.language, {ResourceTables{kStrings, {}}});
    EXPECT_EQ(resources.LoadString(c.id), c.expected) << "language " << c.language << ", id " << c.id;
  }
}

TEST(HostResources, OwnModuleWithoutRcDataReportsTheMissingType) {
  static constexpr ResourceString kStrings[] = {{1, 1033, u"text"}};
  FakeFileSystem files;
  HostResources resources(files, 1033, {ResourceTables{kStrings, {}}});
  std::unique_ptr<ResourceModule> module;
  ASSERT_EQ(resources.OpenModule(u"", module), kErrorSuccess);
  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Lock;
  EXPECT_EQ(module->FindRcData(1, data, step), kErrorResourceTypeNotFound);
  EXPECT_EQ(step, ResourceStep::Find);
}

TEST(HostResources, ReplacedRcDataStandsForTheProgramsOwnAndOthersRemain) {
  static constexpr uint8_t kBuilt[] = {1, 2, 3};
  static constexpr uint8_t kKept[] = {9};
  static constexpr ResourceData kRcData[] = {{3000, kBuilt, kBuilt + 3}, {3001, kKept, kKept + 1}};
  FakeFileSystem files;
  HostResources resources(files, 1033, {ResourceTables{{}, kRcData}});
  resources.ReplaceOwnRcData(3000, {7, 7});
  resources.ReplaceOwnRcData(3011, {5});  // one the program does not carry
  std::unique_ptr<ResourceModule> module;
  ASSERT_EQ(resources.OpenModule(u"", module), kErrorSuccess);
  const struct {
    uint16_t id;
    std::vector<uint8_t> expected;
  } cases[] = {{3000, {7, 7}}, {3001, {9}}, {3011, {5}}};
  for (const auto& c : cases) {
    std::span<const uint8_t> data;
    ResourceStep step = ResourceStep::Lock;
    ASSERT_EQ(module->FindRcData(c.id, data, step), kErrorSuccess) << c.id;
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), c.expected) << c.id;
  }
}

TEST(HostResources, OtherModuleThatCannotBeUsedFailsToOpen) {
  FakeFileSystem files;
  files.files[u"C:\\text.exe"] = {'M', 'Z', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'};
  files.files[u"C:\\empty.exe"] = {};
  const struct {
    std::u16string path;
    Win32Error expected;
  } cases[] = {
      {u"C:\\missing.exe", kErrorFileNotFound},
      {u"C:\\text.exe", kErrorBadExeFormat},
      {u"C:\\empty.exe", kErrorBadExeFormat},
  };
  HostResources resources(files, 1033);
  for (const auto& c : cases) {
    std::unique_ptr<ResourceModule> module;
    EXPECT_EQ(resources.OpenModule(c.path, module), c.expected) << base::ToUtf8(c.path);
    EXPECT_EQ(module, nullptr);
  }
}

TEST(HostResources, OtherModuleIsReadAsPeImage) {
  const std::vector<uint8_t> image = testing::ReadTinyPe("tiny64");
  if (image.empty()) GTEST_SKIP() << "the build had no MinGW compiler and windres to make the test program";
  FakeFileSystem files;
  files.files[u"C:\\Tools\\tiny64.exe"] = image;
  HostResources resources(files, 1033);
  std::unique_ptr<ResourceModule> module;
  ASSERT_EQ(resources.OpenModule(u"C:\\Tools\\tiny64.exe", module), kErrorSuccess);
  files.files.clear();  // the module keeps its own copy, as a loaded file would

  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Lock;
  ASSERT_EQ(module->FindRcData(7, data, step), kErrorSuccess);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), testing::ReadTestFile(TEST_ALL_BYTES_FILE));
  EXPECT_EQ(module->FindRcData(8, data, step), kErrorResourceNameNotFound);
  EXPECT_EQ(step, ResourceStep::Find);
}

}  // namespace
}  // namespace platform::host
