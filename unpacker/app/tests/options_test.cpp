#include "unpacker/app/options.h"

#include <gtest/gtest.h>

#include <string>

namespace unpacker {
namespace {

struct FlagCase {
  const char* arguments;
  bool machineCheck;
  bool silent;
  bool batch;
};

TEST(UnpackerOptionsTest, FlagsAreFoundAnywhereAndCaseSensitively) {
  const FlagCase cases[] = {
      {"", true, false, false},
      {"-a KVLD_NOCHECK", false, false, false},
      {"x-a KVLD_NOCHECKx", false, false, false},
      {"-a  KVLD_NOCHECK", true, false, false},
      {"-a kvld_nocheck", true, false, false},
      {"-silent", false, true, false},
      {"-SILENT", true, false, false},
      {"-batch", true, true, true},
      {"-batch-silent", false, true, true},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    UnpackerState state;
    ApplyOptions(c.arguments, state);
    EXPECT_EQ(state.machineCheckEnabled, c.machineCheck);
    EXPECT_EQ(state.silent, c.silent);
    EXPECT_EQ(state.batch, c.batch);
  }
}

struct FolderCase {
  std::string arguments;
  std::u16string expectedDestination;  // with the default C:\fwpkg
};

TEST(UnpackerOptionsTest, FolderOverrideExtendsTheDefaultsLastFolder) {
  const FolderCase cases[] = {
      {R"(-f:"D:\fw")", u"D:\\fw\\fwpkg"},
      {R"(-f:"D:\fw\")", u"D:\\fw\\fwpkg"},
      {R"(-f:"D:")", u"D:\\fwpkg"},
      {R"(-batch -f:"D:\fw" -silent)", u"D:\\fw\\fwpkg"},
      {R"(-f:"D:\fw)", u"C:\\fwpkg"},
      {R"(-f:"D:\fw"x")", u"D:\\fw\\fwpkg"},  // a value never holds a double quote
      {R"(-f:D:\fw)", u"C:\\fwpkg"},
      {R"(-f:"")", u"C:\\fwpkg"},
      {"-f:\"" + std::string(259, 'a') + "\"", std::u16string(259, u'a')},
      {"-f:\"" + std::string(260, 'a') + "\"", u"C:\\fwpkg"},
      {"-f:\"" + std::string(252, 'a') + "\"", std::u16string(252, u'a') + u"\\fwpkg"},
      {"-f:\"" + std::string(253, 'a') + "\"", std::u16string(253, u'a')},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    UnpackerState state;
    ApplyOptions(c.arguments, state);
    EXPECT_EQ(DestinationWithOverride(state.folderOverride, u"C:\\fwpkg"), c.expectedDestination);
  }
}

TEST(UnpackerOptionsTest, FolderOverrideTakesEachByteAsOneCharacter) {
  UnpackerState state;
  ApplyOptions("-f:\"D:\\\xE9t\xE9\"", state);
  EXPECT_EQ(state.folderOverride, u"D:\\\u00E9t\u00E9");
}

TEST(UnpackerOptionsTest, DefaultWithoutBackslashIsReplacedWhole) {
  EXPECT_EQ(DestinationWithOverride(u"D:\\fw", u"fwpkg"), u"D:\\fw");
}

struct CommandLineCase {
  std::u16string commandLine;
  std::string argumentText;
};

TEST(UnpackerOptionsTest, ArgumentTextFollowsTheProgramNameAsWinMainHasIt) {
  const CommandLineCase cases[] = {
      {u"unpacker.exe -silent", "-silent"},
      {u"\"C:\\My Files\\unpacker.exe\"   -f:\"D:\\fw\"", "-f:\"D:\\fw\""},
      {u"\"C:\\a b\\unpacker.exe\"-batch", "-batch"},
      {u"unpacker.exe", ""},
      {u"unpacker.exe \u65E5x", "?x"},
  };
  for (const CommandLineCase& c : cases) {
    EXPECT_EQ(NarrowArgumentText(c.commandLine), c.argumentText);
  }
}

}  // namespace
}  // namespace unpacker
