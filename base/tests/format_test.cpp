#include "base/format.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace base {
namespace {

// Formats without the compile-time check, for format strings that are wrong on purpose.
template <typename... Args>
std::u16string Unchecked(std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatV(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

struct FormatCase {
  std::u16string expected;
  std::u16string actual;
};

TEST(FormatTest, ConversionsMatchPrintf) {
  const uint32_t big = 0xFFFFFFFFu;
  const FormatCase cases[] = {
      {u"V1.00L10", Format(u"V%u.%02XL%02X", 1u, 0x00u, 0x10u)},
      {u" M00-0123", Format(u" M%02X-%04X", 0u, 0x123u)},
      {u"2026/01/02 03:04:05 ", Format(u"%04u/%02u/%02u %02u:%02u:%02u ", 2026, 1, 2, 3, 4, 5)},
      {u"ABCDE00042", Format(u"%c%c%c%c%c%05u", 'A', 'B', u'C', 'D', 'E', 42)},
      {u"11.8.50.3425", Format(u"%u.%u.%u.%04u", 11, 8, 50, 3425)},
      {u"-1", Format(u"%d", big)},
      {u"4294967295", Format(u"%u", -1)},
      {u"ffffffff FFFFFFFF", Format(u"%x %X", -1, -1)},
      {u"18446744073709551615", Format(u"%llu", UINT64_MAX)},
      {u"-9223372036854775808", Format(u"%lld", INT64_MIN)},
      {u"[  ab][ab  ][00042][  -42][-0042][+7][ 7]",
       Format(u"[%4s][%-4s][%05d][%5d][%05d][%+d][% d]", u"ab", u"ab", 42, -42, -42, 7, 7)},
      {u"[   x][x   ][abc]", Format(u"[%*s][%*s][%.3s]", 4, u"x", -4, u"x", u"abcdef")},
      {u"0x1f 0X1F 0", Format(u"%#x %#X %#x", 31, 31, 0)},
      {u"[  007]", Format(u"[%5.3d]", 7)},
      {u"100%", Format(u"%u%%", 100)},
      {u"17 octal", Format(u"%o octal", 15)},
      {u"narrow é", Format(u"%hs %s", "narrow", u"é")},
      {u"text", Format(u"%s", std::u16string(u"text"))},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.expected), ToUtf8(c.actual));
}

TEST(FormatTest, MismatchedOrMissingArgumentsNeverReadForeignMemory) {
  EXPECT_EQ(u"<?> <?>", Unchecked(u"%s %d", 5, u"five"));
  EXPECT_EQ(u"a=<?>", Unchecked(u"a=%u"));
  EXPECT_EQ(u"1 extra", Unchecked(u"%d extra", 1, 2, 3));
  EXPECT_EQ(u"(null)", Format(u"%s", static_cast<const char16_t*>(nullptr)));
}

TEST(FormatTest, MalformedFormatStringsAreCopied) {
  EXPECT_EQ(u"50%", Unchecked(u"50%"));
  EXPECT_EQ(u"%q stays", Unchecked(u"%q stays"));
  EXPECT_EQ(u"tail %-0", Unchecked(u"tail %-0"));
}

TEST(FormatTest, TruncatesToMaximumLength) {
  const FormatArg args[] = {FormatArg(u"abcdef")};
  EXPECT_EQ(u"xxabc", FormatV(u"xx%s", args, 5));
  EXPECT_EQ(u"", FormatV(u"xx%s", args, 0));
}

TEST(FormatTest, CompileTimeCheckAcceptsMatchingArgumentsOnly) {
  using format_check::ArgClass;
  constexpr ArgClass textAndNumber[] = {ArgClass::Text, ArgClass::Integer};
  constexpr ArgClass number[] = {ArgClass::Integer};
  static_assert(format_check::Matches(u"%s [Code=%u]", textAndNumber, 2));
  static_assert(format_check::Matches(u"%-*s|%%", textAndNumber + 1, 0) == false);  // '*' needs an integer
  static_assert(!format_check::Matches(u"%u [Code=%s]", textAndNumber, 2));         // swapped
  static_assert(!format_check::Matches(u"%s", textAndNumber, 2));                   // one left over
  static_assert(!format_check::Matches(u"%u %u", number, 1));                        // one missing
  static_assert(!format_check::Matches(u"%q", number, 0));                           // unknown conversion
  constexpr ArgClass wideNumbers[] = {ArgClass::Integer, ArgClass::Integer, ArgClass::Text};
  static_assert(format_check::Matches(u"%I64u %lld %hs", wideNumbers, 3));
  SUCCEED();
}

TEST(FormatTest, HugeWidthIsBounded) {
  EXPECT_EQ(100000u, Format(u"%999999999d", 1).size());
  EXPECT_EQ(100000u, Format(u"%*d", 0x7FFFFFFF, 1).size());
  EXPECT_EQ(100000u, Format(u"%.*d", 0x7FFFFFFF, 1).size());
}

}  // namespace
}  // namespace base
