#include "romwright/core/command_line_number.h"

#include <gtest/gtest.h>

#include <string>

namespace romwright {
namespace {

TEST(CommandLineNumber, ReadsLikeWcstoulWithAutomaticBase) {
  struct {
    std::u16string text;
    uint32_t expected;
  } cases[] = {
      {u"2", 2},
      {u"0x2", 2},
      {u"0X1f", 0x1F},
      {u"010", 8},           // leading 0: octal
      {u"08", 0},            // octal stops at 8
      {u"abc", 0},           // no number
      {u"", 0},
      {u"0x", 0},            // the "0" before the "x"
      {u"0xg", 0},
      {u"12abc", 12},        // stops at the first non-digit
      {u"  7", 7},           // leading blanks skipped
      {u"+5", 5},
      {u"-1", 0xFFFFFFFFu},  // minus negates modulo 2^32
      {u"-0x10", 0xFFFFFFF0u},
      {u"4294967295", 0xFFFFFFFFu},
      {u"4294967296", 0xFFFFFFFFu},   // saturates like ULONG_MAX
      {u"-4294967296", 0xFFFFFFFFu},  // saturates whatever the sign
      {u"0x100000000", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLineNumber(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace romwright
