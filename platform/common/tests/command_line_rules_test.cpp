#include "platform/common/command_line_rules.h"

#include <gtest/gtest.h>

#include "platform/common/rules_command_line_splitter.h"

namespace platform::common {
namespace {

using Args = std::vector<std::u16string>;

struct SplitCase {
  std::u16string line;
  Args expected;
};

// Lines and the arguments CommandLineToArgvW gives for them.
const SplitCase kSplitCases[] = {
    {u"exe", {u"exe"}},
    {u"exe arg1 arg2 \"arg three\" 'four five` six\\ $even)",
     {u"exe", u"arg1", u"arg2", u"arg three", u"'four", u"five`", u"six\\", u"$even)"}},
    {u"exe arg=1 arg-2 three\tfour\rfour\nfour ", {u"exe", u"arg=1", u"arg-2", u"three", u"four\rfour\nfour"}},
    {u"exe arg\"one\" \"second\"arg thirdarg ", {u"exe", u"argone", u"secondarg", u"thirdarg"}},
    {u"exe arg1 \"unclosed", {u"exe", u"arg1", u"unclosed"}},
    {u"exe arg1 \"", {u"exe", u"arg1", u""}},
    {u"exe \"\" \"\"", {u"exe", u"", u""}},
    // Backslashes not before a quote stay; before one, 2n keep n and quote, 2n+1 keep n and escape.
    {u"exe o\\ne t\\\\wo \"t\\\\\\ree\"", {u"exe", u"o\\ne", u"t\\\\wo", u"t\\\\\\ree"}},
    {u"exe \\\"one \\\\\"two\" \\\\\\\"three \\\\\\\\\"four\" end",
     {u"exe", u"\"one", u"\\two", u"\\\"three", u"\\\\four", u"end"}},
    {u"exe \"one\\\" still\" \"two\\\\\" end", {u"exe", u"one\" still", u"two\\", u"end"}},
    // Runs of quotes: every third counts as a literal quote.
    {u"exe two\"\"quotes next", {u"exe", u"twoquotes", u"next"}},
    {u"exe three\"\"\"quotes next", {u"exe", u"three\"quotes", u"next"}},
    {u"exe four\"\"\"\" quotes\" next", {u"exe", u"four\" quotes", u"next"}},
    {u"exe six\"\"\"\"\"\"quotes next", {u"exe", u"six\"\"quotes", u"next"}},
    {u"exe \"two\"\"quotes next", {u"exe", u"two\"quotes", u"next"}},
    {u"exe \"three\"\"\" quotes\" next", {u"exe", u"three\" quotes", u"next"}},
    {u"exe \"five\"\"\"\"\"quotes next", {u"exe", u"five\"\"quotes", u"next"}},
    {u"exe \"the crazy \\\\\"\"\"\\\\\" quotes", {u"exe", u"the crazy \\\"\\", u"quotes"}},
    // The program name has rules of its own.
    {u"exe\"file\"path arg1", {u"exe\"file\"path", u"arg1"}},
    {u"exe\"path\\ arg1", {u"exe\"path\\", u"arg1"}},
    {u"\\\"exe \"arg one\"", {u"\\\"exe", u"arg one"}},
    {u"\"spaced exe\"\t\"next arg\"", {u"spaced exe", u"next arg"}},
    {u"\"exe\"arg\" one\" argtwo", {u"exe", u"arg one", u"argtwo"}},
    {u"\"spaced exe\\\"arg1 arg2", {u"spaced exe\\", u"arg1", u"arg2"}},
    {u"\"two\"\" arg1 ", {u"two", u" arg1 "}},
    {u"\"three\"\"\" arg2", {u"three", u"", u"arg2"}},
    {u"\"four\"\"\"\"arg1", {u"four", u"\"arg1"}},
    {u" \"arg\"one argtwo", {u"", u"argone", u"argtwo"}},
    {u"\"unclosed exe", {u"unclosed exe"}},
    {u"exe   \t ", {u"exe"}},
};

TEST(SplitCommandLineTest, FollowsTheSystemRules) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitCommandLineLikeWindows(c.line), c.expected);
  }
}

TEST(SplitCommandLineTest, EmptyLineGivesTheProgramPath) {
  EXPECT_EQ(SplitCommandLineLikeWindows(u"", u"C:\\p\\Romwright.exe"), Args{u"C:\\p\\Romwright.exe"});
  EXPECT_EQ(SplitCommandLineLikeWindows(std::u16string_view(u"\0exe", 4), u"me"), Args{u"me"});
  RulesCommandLineSplitter splitter(u"C:\\me.exe");
  Args arguments{u"stale"};
  EXPECT_TRUE(splitter.Split(u"", arguments));
  EXPECT_EQ(arguments, Args{u"C:\\me.exe"});
  EXPECT_TRUE(splitter.Split(u"Romwright.exe uimode=2 \"C:\\My Roms\\new.rom\"", arguments));
  EXPECT_EQ(arguments, (Args{u"Romwright.exe", u"uimode=2", u"C:\\My Roms\\new.rom"}));
}

TEST(JoinCommandLineTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(QuoteArgumentLikeWindows(u"plain\\path\\"), u"plain\\path\\");
  EXPECT_EQ(QuoteArgumentLikeWindows(u""), u"\"\"");
  EXPECT_EQ(QuoteArgumentLikeWindows(u"C:\\My Roms\\"), u"\"C:\\My Roms\\\\\"");
  EXPECT_EQ(QuoteArgumentLikeWindows(u"say \\\"hi\""), u"\"say \\\\\\\"hi\\\"\"");
  EXPECT_EQ(QuoteProgramNameLikeWindows(u"C:\\Program Files\\x.exe"), u"\"C:\\Program Files\\x.exe\"");
  EXPECT_EQ(QuoteProgramNameLikeWindows(u"x\"y.exe"), u"x\"y.exe");
  EXPECT_EQ(JoinCommandLine({}), u"");
}

TEST(JoinCommandLineTest, SplitUndoesJoin) {
  const Args lists[] = {
      {u"exe"},
      {u""},
      {u"C:\\Program Files\\x.exe", u"", u" ", u"\t"},
      {u"exe", u"\"quoted\"", u"a\"b", u"\"", u"\"\"", u"\"\"\"", u"\\", u"\\\\\"", u"end\\"},
      {u"exe", u"x\\\"\"\\\"y", u"tab\there", u"new\nline", u"LogFile=C:\\a b\\log.txt"},
      {u"x\"y.exe", u"\\\\server\\share\\"},
  };
  for (const Args& arguments : lists) {
    EXPECT_EQ(SplitCommandLineLikeWindows(JoinCommandLine(arguments)), arguments) << JoinCommandLine(arguments).size();
  }
}

}  // namespace
}  // namespace platform::common
