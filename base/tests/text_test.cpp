#include "base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(TextTest, Utf8RoundTripsIncludingSurrogatePairs) {
  const std::u16string samples[] = {u"", u"ASCII", u"BIOS の更新", u"\U0001F600 emoji", u"Ünïcödé"};
  for (const auto& s : samples) EXPECT_EQ(s, FromUtf8(ToUtf8(s)));
}

TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(u"a\uFFFDb", FromUtf8("a\xFF" "b"));
  EXPECT_EQ(u"\uFFFD", FromUtf8("\xE3\x81"));          // truncated sequence
  EXPECT_EQ(u"\uFFFD", FromUtf8("\xC0\xAF"));          // overlong encoding
  EXPECT_EQ("\xEF\xBF\xBD", ToUtf8(std::u16string(1, char16_t(0xD800))));  // lone surrogate
}

TEST(TextTest, CaseInsensitiveComparisonCoversLatin1) {
  EXPECT_TRUE(EqualsIgnoreCase(u"UiMode", u"uimode"));
  EXPECT_TRUE(EqualsIgnoreCase(u"\u00E9t\u00E9", u"\u00C9T\u00C9"));
  EXPECT_FALSE(EqualsIgnoreCase(u"UiMode", u"UiModes"));
  EXPECT_FALSE(EqualsIgnoreCase(u"\u00F7", u"\u00D7"));  // division and multiplication signs differ
}

TEST(TextTest, TrimBlanksAndLatin1) {
  EXPECT_EQ(u"a b", TrimBlanks(u" \t a b\t "));
  EXPECT_EQ(u"", TrimBlanks(u" \t "));
  EXPECT_EQ(u"\u00FF\u0041", FromLatin1("\xFF" "A"));
}

}  // namespace
}  // namespace base
