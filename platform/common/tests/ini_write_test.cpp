#include <gtest/gtest.h>

#include "ini_test_support.h"
#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

using testing::Bytes;
using testing::Text;
using testing::Utf16Bytes;

struct WriteCase {
  const char* name;
  std::string before;
  std::u16string section;
  std::u16string key;
  std::u16string value;
  std::string after;
};

class WriteProfileStringTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteProfileStringTest, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  std::vector<uint8_t> file = Bytes(c.before);
  const ProfileEdit edit = WriteProfileString(file, c.section, c.key, c.value);
  EXPECT_EQ(Text(file), c.after);
  EXPECT_EQ(edit, c.before == c.after ? ProfileEdit::Unchanged : ProfileEdit::Changed);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, WriteProfileStringTest,
    ::testing::Values(
        WriteCase{"NewFile", "", u"App", u"key", u"string", "[App]\r\nkey=string\r\n"},
        WriteCase{"NewFileEmptyValue", "", u"App", u"key", u"", "[App]\r\nkey=\r\n"},
        WriteCase{"NewSectionAppendedWithoutBlankLine", "[A]\r\na=1\r\n", u"B", u"b", u"2",
                  "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewSectionAfterUnterminatedLine", "[A]\r\na=1", u"B", u"b", u"2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewKeyAfterLastLineOfSection", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", u"a", u"c", u"3",
                  "[A]\r\na=1\r\nc=3\r\n\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewKeyInEmptySection", "[A]\n[B]\n", u"A", u"k", u"v", "[A]\nk=v\n[B]\n"},
        WriteCase{"NewKeyAtUnterminatedEnd", "[A]\na=1", u"A", u"k", u"v", "[A]\na=1\nk=v\n"},
        WriteCase{"ValueReplacedInPlace", "; head\r\n[A]\r\n  Key = old  \r\nz=9\r\n", u"a", u"KEY", u"new",
                  "; head\r\n[A]\r\n  Key =new\r\nz=9\r\n"},
        WriteCase{"LineEndingsKept", "[A]\ra=1\r", u"A", u"b", u"2", "[A]\ra=1\rb=2\r"},
        WriteCase{"LfLineEndingsKept", "[A]\na=1\n", u"B", u"b", u"2", "[A]\na=1\n[B]\nb=2\n"},
        WriteCase{"EqualValueUntouched", "[A]\r\n k = v \r\n", u"A", u"k", u"v", "[A]\r\n k = v \r\n"},
        WriteCase{"LeadingBlanksOfValueDropped", "", u"A", u"k", u"  v ", "[A]\r\nk=v \r\n"},
        WriteCase{"KeyWithoutEqualsGetsValue", "[A]\r\nflag  \r\n", u"A", u"flag", u"1", "[A]\r\nflag=1\r\n"},
        WriteCase{"FirstDuplicateChanged", "[A]\nk=1\nk=2\n", u"A", u"k", u"3", "[A]\nk=3\nk=2\n"},
        WriteCase{"BytesBeforeFirstSectionKept", std::string("x\0y\r\n[A]\r\n", 10), u"A", u"k", u"v",
                  std::string("x\0y\r\n[A]\r\nk=v\r\n", 15)},
        WriteCase{"NamesTrimmed", "", u" A ", u" k ", u"v", "[A]\r\nk=v\r\n"},
        WriteCase{"AnsiCannotHoldEuro", "", u"A", u"k", u"\u00E9\u20AC", "[A]\r\nk=\xE9?\r\n"},
        WriteCase{"Utf8FileStaysUtf8", "\xEF\xBB\xBF[A]\nk=\xFF\n", u"A", u"k", u"\u20AC",
                  "\xEF\xBB\xBF[A]\nk=\xE2\x82\xAC\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WriteProfileStringTest, Utf16FilesStayUtf16InTheirByteOrder) {
  for (bool bigEndian : {false, true}) {
    std::vector<uint8_t> file = Utf16Bytes(u"[A]\r\nk=old\r\n", bigEndian);
    EXPECT_EQ(WriteProfileString(file, u"A", u"k", u"\u20AC"), ProfileEdit::Changed);
    EXPECT_EQ(WriteProfileString(file, u"B", u"j", u"2"), ProfileEdit::Changed);
    EXPECT_EQ(file, Utf16Bytes(u"[A]\r\nk=\u20AC\r\n[B]\r\nj=2\r\n", bigEndian)) << bigEndian;
  }
}

TEST(WriteProfileStringTest, WrittenValuesReadBack) {
  std::vector<uint8_t> file;
  const std::u16string values[] = {u"plain", u"with = equals", u"0x10", u"\u00E9t\u00E9", u""};
  for (const std::u16string& value : values) {
    ASSERT_EQ(WriteProfileString(file, u"Settings", u"Key", value), ProfileEdit::Changed);
    std::u16string read;
    ReadProfileString(file, u"settings", u"KEY", u"none", 256, read);
    EXPECT_EQ(read, value);
  }
}

}  // namespace
}  // namespace platform::common
