// The tables that the generator compiled into this test program from data/test_strings.json,
// seen through HostResources as the program's own module.
#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "platform/host/host_resources.h"
#include "test_files.h"

namespace platform::host {
namespace {

struct StringCase {
  uint16_t language;
  uint32_t id;
  std::u16string expected;
};

TEST(GeneratedTables, LoadStringPicksTheLanguageAndKeepsEveryCharacter) {
  const std::u16string english2 = u"Line one\nLine two with \"quotes\", a back\\slash and a trailing blank ";
  const StringCase cases[] = {
      {1033, 1, u"Plain English"},
      {1041, 1, u"日本語のテキスト"},
      {1036, 1, u"Texte français"},
      {0x0C0C, 1, u"Texte français"},  // French (Canada): same primary language
      {0x0407, 1, u"Plain English"},   // German: no table, English
      {1033, 2, english2},
      {1041, 2, u"一行目\n二行目 [Code=%u]"},
      {1036, 2, u"Ligne « un »\tpuis ?\?= et ?"},
      {1033, 17, u"Beyond the first block: 𝄞 ends with hex digits éabc"},
      {1041, 17, u"最初のブロックの先あabc"},
      {1033, 3, u""},  // missing id
      {1041, 0, u""},
  };
  testing::FakeFileSystem files;
  for (const StringCase& c : cases) {
    HostResources resources(files, c.language);
    EXPECT_EQ(resources.LoadString(c.id), c.expected) << "language " << c.language << ", id " << c.id;
  }
}

TEST(GeneratedTables, OwnModuleHoldsTheRcDataItems) {
  testing::FakeFileSystem files;
  HostResources resources(files, 1033);
  std::unique_ptr<ResourceModule> module;
  ASSERT_EQ(resources.OpenModule(u"", module), kErrorSuccess);

  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Load;
  ASSERT_EQ(module->FindRcData(7, data, step), kErrorSuccess);
  const std::vector<uint8_t> expected = testing::ReadTestFile(TEST_ALL_BYTES_FILE);
  ASSERT_EQ(expected.size(), 768u);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), expected);

  EXPECT_EQ(module->FindRcData(8, data, step), kErrorResourceNameNotFound);
  EXPECT_EQ(step, ResourceStep::Find);
  EXPECT_TRUE(data.empty());

  EXPECT_EQ(module->FindRcData(9, data, step), kErrorResourceDataNotFound);  // the empty file
  EXPECT_EQ(step, ResourceStep::Lock);
}

}  // namespace
}  // namespace platform::host
