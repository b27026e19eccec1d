// Absurd input must never crash, hang or allocate without bound.
#include <gtest/gtest.h>

#include <random>

#include "platform/common/command_line_rules.h"
#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t size, std::string_view alphabet) {
  std::vector<uint8_t> bytes(size);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (auto& b : bytes) b = static_cast<uint8_t>(alphabet[pick(random)]);
  return bytes;
}

TEST(RobustnessTest, RandomIniFilesReadAndWrite) {
  std::mt19937 random(1234);
  const std::string alphabet("[]=\"'; \t\r\nkSs\0\xFF\xFE\xEF\xBB\xBF", 20);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> file = RandomBytes(random, random() % 64, alphabet);
    if (round % 3 == 0) file.insert(file.begin(), {0xFF, 0xFE});  // odd UTF-16 lengths included
    std::u16string value;
    const uint32_t count = ReadProfileString(file, u"S", u"k", u"d", 8, value);
    ASSERT_LE(count, 7u);
    ASSERT_EQ(count, value.size());
    ReadProfileInt(file, u"s", u"K", 1);
    WriteProfileString(file, u"S", u"k", u"v");
    ReadProfileString(file, u"S", u"k", u"d", 8, value);
    ASSERT_EQ(value, u"v") << round;
  }
}

TEST(RobustnessTest, HugeLinesAndNulBytes) {
  std::string line = "[S]\nk=" + std::string(1 << 20, 'x') + std::string(1000, '\0') + "\n";
  std::vector<uint8_t> file(line.begin(), line.end());
  std::u16string value;
  EXPECT_EQ(ReadProfileString(file, u"S", u"k", u"", 1024, value), 1023u);
  EXPECT_EQ(ReadProfileInt(file, u"S", u"k", 3), 0u);
  EXPECT_EQ(WriteProfileString(file, u"S", u"k", u"1"), ProfileEdit::Changed);
  EXPECT_EQ(std::string(file.begin(), file.end()), "[S]\nk=1\n");
}

TEST(RobustnessTest, HundredThousandArguments) {
  std::vector<std::u16string> arguments{u"exe"};
  for (int i = 0; i < 100000; ++i) arguments.push_back(i % 2 ? u"a b" : u"\\\"");
  EXPECT_EQ(SplitCommandLineLikeWindows(JoinCommandLine(arguments)), arguments);
  const std::u16string quotes(200000, u'"');
  EXPECT_EQ(SplitCommandLineLikeWindows(u"exe " + quotes).size(), 2u);
  const std::u16string backslashes(200000, u'\\');
  EXPECT_EQ(SplitCommandLineLikeWindows(u"exe " + backslashes + u"\"").at(1), std::u16string(100000, u'\\'));
}

}  // namespace
}  // namespace platform::common
