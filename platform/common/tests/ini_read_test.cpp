#include <gtest/gtest.h>

#include "ini_test_support.h"
#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

using testing::Bytes;
using testing::Utf16Bytes;

struct ReadCase {
  const char* name;
  std::vector<uint8_t> file;
  std::u16string section;
  std::u16string key;
  std::u16string expected;  // with the default "dflt"
};

class ReadProfileStringTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadProfileStringTest, FindsWhatWindowsFinds) {
  const ReadCase& c = GetParam();
  std::u16string value = u"stale";
  const uint32_t count = ReadProfileString(c.file, c.section, c.key, u"dflt", 1024, value);
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(count, c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardFiles, ReadProfileStringTest,
    ::testing::Values(
        ReadCase{"Plain", Bytes("[S]\r\nk=v\r\n"), u"S", u"k", u"v"},
        ReadCase{"MissingFile", {}, u"S", u"k", u"dflt"},
        ReadCase{"MissingSection", Bytes("[T]\r\nk=v\r\n"), u"S", u"k", u"dflt"},
        ReadCase{"MissingKey", Bytes("[S]\r\nj=v\r\n"), u"S", u"k", u"dflt"},
        ReadCase{"NamesWithoutCase", Bytes("[sEcTiOn]\r\nKeY=v\r\n"), u"SECTION", u"key", u"v"},
        ReadCase{"BlanksAroundEverything", Bytes("  [ S ]  \r\n\t k \t=  v w \t\r\n"), u" S ", u"k ", u"v w"},
        ReadCase{"DoubleQuotesRemoved", Bytes("[S]\nk=\" v \"\n"), u"S", u"k", u" v "},
        ReadCase{"SingleQuotesRemoved", Bytes("[S]\nk='v'\n"), u"S", u"k", u"v"},
        ReadCase{"OnlyOnePairRemoved", Bytes("[S]\nk=\"\"v\"\"\n"), u"S", u"k", u"\"v\""},
        ReadCase{"MismatchedQuotesKept", Bytes("[S]\nk=\"v'\n"), u"S", u"k", u"\"v'"},
        ReadCase{"LoneQuoteKept", Bytes("[S]\nk=\"\n"), u"S", u"k", u"\""},
        ReadCase{"EmptyValue", Bytes("[S]\nk=\n"), u"S", u"k", u""},
        ReadCase{"LineWithoutEqualsGivesDefault", Bytes("[S]\nk\nk=v\n"), u"S", u"k", u"dflt"},
        ReadCase{"NoCommentsInsideValues", Bytes("[S]\nk=v ; note\n"), u"S", u"k", u"v ; note"},
        ReadCase{"CommentLineIsAKeyOfItsOwn", Bytes("[S]\n;k=x\nk=v\n"), u"S", u";k", u"x"},
        ReadCase{"FirstDuplicateKeyWins", Bytes("[S]\nk=1\nK=2\n"), u"S", u"k", u"1"},
        ReadCase{"OnlyFirstDuplicateSectionSearched", Bytes("[S]\na=1\n[s]\nk=2\n"), u"S", u"k", u"dflt"},
        ReadCase{"KeysBeforeAnySectionUnreachable", Bytes("k=0\n[S]\n"), u"", u"k", u"dflt"},
        ReadCase{"EmptySectionName", Bytes("k=0\n[]\nk=1\n"), u"", u"k", u"1"},
        ReadCase{"EmptyKeyName", Bytes("[S]\n=v\n"), u"S", u"", u"v"},
        ReadCase{"CrOnlyLines", Bytes("[S]\rk=v\r"), u"S", u"k", u"v"},
        ReadCase{"TextAfterLastBracketIgnored", Bytes("[a]b] tail\nk=v\n"), u"a]b", u"k", u"v"},
        ReadCase{"BracketWithoutCloseIsAKey", Bytes("[S]\n[T\nk=v\n"), u"S", u"k", u"v"},
        ReadCase{"NoFinalLineEnd", Bytes("[S]\nk=v"), u"S", u"k", u"v"},
        ReadCase{"EqualsInValue", Bytes("[S]\nk=a=b\n"), u"S", u"k", u"a=b"},
        ReadCase{"AnsiIsLatin1", Bytes("[S]\nk=\xE9\xFF\n"), u"S", u"k", u"\u00E9\u00FF"},
        ReadCase{"Utf8WithBom", Bytes("\xEF\xBB\xBF[S]\nk=\xC3\xA9\xE2\x82\xAC\n"), u"S", u"k", u"\u00E9\u20AC"},
        ReadCase{"Utf16LittleEndian", Utf16Bytes(u"[S]\r\nk=\u20AC\r\n"), u"S", u"k", u"\u20AC"},
        ReadCase{"Utf16BigEndian", Utf16Bytes(u"[S]\r\nk=\u20AC\r\n", true), u"S", u"k", u"\u20AC"},
        ReadCase{"NulEndsValue", Bytes(std::string_view("[S]\nk=ab\0cd\n", 12)), u"S", u"k", u"ab"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReadProfileStringTest, BufferSizeCutsAndCounts) {
  const auto file = Bytes("[S]\nk=value\nq=\"abc\"\n");
  struct Case {
    std::u16string key;
    uint32_t size;
    std::u16string value;
  } cases[] = {
      {u"k", 0, u""}, {u"k", 1, u""}, {u"k", 3, u"va"}, {u"k", 6, u"value"}, {u"k", 7, u"value"},
      {u"q", 3, u"ab"}, {u"q", 4, u"abc"}, {u"missing", 3, u"df"},
  };
  for (const Case& c : cases) {
    std::u16string value;
    EXPECT_EQ(ReadProfileString(file, u"S", c.key, u"dflt", c.size, value), c.value.size()) << c.size;
    EXPECT_EQ(value, c.value) << c.size;
  }
}

TEST(ReadProfileStringTest, DefaultLosesTrailingBlanksOnly) {
  std::u16string value;
  EXPECT_EQ(ReadProfileString({}, u"S", u"k", u" one two  ", 64, value), 8u);
  EXPECT_EQ(value, u" one two");
  EXPECT_EQ(ReadProfileString({}, u"S", u"k", u"tab\t", 64, value), 4u);
  EXPECT_EQ(value, u"tab\t");
  EXPECT_EQ(ReadProfileString({}, u"S", u"k", u"   ", 64, value), 0u);
}

TEST(ReadProfileIntTest, ConvertsLikeWindows) {
  struct Case {
    const char* value;
    uint32_t expected;
  } cases[] = {
      {"1", 1},           {"-1", 0xFFFFFFFF},    {"+1", 1},          {"  42", 42},
      {"42A94967297", 42}, {"B4294967297", 0},    {"4294967296", 0},  {"4294967297", 1},
      {"-4294967297", 0xFFFFFFFF}, {"0x1F", 31}, {"0X1F", 0},        {"-0x10", 0xFFFFFFF0},
      {"0o17", 15},       {"0b101", 5},          {"010", 10},        {"0xFFFFFFFFF", 0xFFFFFFFF},
      {"abc", 0},         {"\"7\"", 7},          {"7 apples", 7},    {"0x", 0},
  };
  for (const Case& c : cases) {
    const auto file = Bytes(std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(ReadProfileInt(file, u"S", u"k", 99), c.expected) << c.value;
  }
}

TEST(ReadProfileIntTest, DefaultWhenMissingOrEmpty) {
  EXPECT_EQ(ReadProfileInt({}, u"S", u"k", -5), 0xFFFFFFFBu);
  EXPECT_EQ(ReadProfileInt(Bytes("[S]\nk=\n"), u"S", u"k", 7), 7u);
  EXPECT_EQ(ReadProfileInt(Bytes("[S]\nk=\"\"\n"), u"S", u"k", 7), 7u);
  EXPECT_EQ(ReadProfileInt(Bytes("[S]\nk\n"), u"S", u"k", 7), 7u);
}

TEST(ReadProfileIntTest, ReadsOnlyTheFirst29Units) {
  const std::string zeros(28, '0');
  EXPECT_EQ(ReadProfileInt(Bytes("[S]\nk=" + zeros + "12\n"), u"S", u"k", 0), 1u);
}

}  // namespace
}  // namespace platform::common
