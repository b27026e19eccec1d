// CommandLineToArgvW against our rules, line by line.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/command_line_rules.h"

namespace platform::common {
namespace {

std::vector<std::u16string> SystemSplit(const std::u16string& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  std::vector<std::u16string> arguments;
  if (!argv) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::u16string ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return reinterpret_cast<const char16_t*>(path);
}

TEST(CommandLineDifferentialTest, SameArgumentsAsTheSystem) {
  const std::u16string lines[] = {
      u"",
      u"exe",
      u"   ",
      u"exe arg1 arg2 \"arg three\" 'four five` six\\ $even)",
      u"exe arg=1 arg-2 three\tfour\rfour\nfour ",
      u"exe arg\"one\" \"second\"arg thirdarg ",
      u"exe arg1 \"unclosed",
      u"exe arg1 \"",
      u"exe \"\" \"\"",
      u"exe o\\ne t\\\\wo \"t\\\\\\ree\" f\\\\\\\\our\\",
      u"exe \\\"one \\\\\"two\" \\\\\\\"three \\\\\\\\\"four\" end",
      u"exe \"one\\\" still\" \"two\\\\\" end",
      u"exe two\"\"quotes three\"\"\"quotes four\"\"\"\" quotes\" next",
      u"exe five\"\"\"\"\"quotes six\"\"\"\"\"\"quotes seven\"\"\"\"\"\"\" quotes\"",
      u"exe \"two\"\"quotes next \"two\"\" next \"three\"\"\" quotes\" next",
      u"exe \"four\"\"\"\"quotes \"five\"\"\"\"\"quotes \"six\"\"\"\"\"\" quotes\" x",
      u"exe \"the crazy \\\\\"\"\"\\\\\" quotes",
      u"exe\"file\"path arg1",
      u"exe\"path\\ arg1",
      u"\\\"exe \"arg one\"",
      u"\"spaced exe\"\t\"next arg\"",
      u"\"exe\"arg\" one\" argtwo",
      u"\"spaced exe\\\"arg1 arg2",
      u"\"two\"\" arg1 ",
      u"\"three\"\"\" arg2",
      u"\"four\"\"\"\"arg1",
      u" \"arg\"one argtwo",
      u"\"unclosed exe",
      u"Romwright.exe uimode=2 LogFile=\"C:\\My Logs\\r.log\" \"C:\\Roms\\new one.rom\"",
  };
  const std::u16string program = ProgramPath();
  for (const std::u16string& line : lines) {
    EXPECT_EQ(SplitCommandLineLikeWindows(line, program), SystemSplit(line)) << line.size();
  }
}

TEST(CommandLineDifferentialTest, SystemSplitsOurJoinedLinesBack) {
  const std::vector<std::u16string> lists[] = {
      {u"C:\\Program Files\\x.exe", u"", u" ", u"a\"b", u"\"\"\"", u"\\\\\"", u"end\\", u"tab\there"},
      {u"exe", u"x\\\"\"\\\"y", u"\\\\server\\share\\", u"LogFile=C:\\a b\\log.txt"},
  };
  for (const auto& arguments : lists) EXPECT_EQ(SystemSplit(JoinCommandLine(arguments)), arguments);
}

}  // namespace
}  // namespace platform::common
