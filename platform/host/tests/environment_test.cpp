#include "platform/host/environment.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace platform::host {
namespace {

TEST(Environment, ExpandsLikeExpandEnvironmentStrings) {
  const Environment environment({{u"ProgramData", u"C:\\ProgramData"}, {u"EMPTY", u""}, {u"Name", u"value"}});
  const struct {
    std::u16string text;
    std::u16string expanded;
  } cases[] = {
      {u"%ProgramData%\\Korvelant", u"C:\\ProgramData\\Korvelant"},
      {u"%PROGRAMDATA%", u"C:\\ProgramData"},  // names ignore case
      {u"a%Name%b%name%", u"avaluebvalue"},
      {u"[%EMPTY%]", u"[]"},
      {u"%UNKNOWN%", u"%UNKNOWN%"},
      {u"%UNKNOWN%Name%", u"%UNKNOWN%Name%"},  // expansion goes on after the unknown name
      {u"%UNKNOWN%%Name%", u"%UNKNOWN%value"},
      {u"100%", u"100%"},
      {u"%Name", u"%Name"},
      {u"%%", u"%%"},
      {u"x%%Name%", u"x%%Name%"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(base::ToUtf8(c.text));
    EXPECT_EQ(base::ToUtf8(environment.Expand(c.text)), base::ToUtf8(c.expanded));
  }
}

}  // namespace
}  // namespace platform::host
