#include "unpacker/package/volume_name.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace unpacker {
namespace {

TEST(IsVolume1NameTest, BareFileNameEndingInOneDotCab) {
  const struct {
    std::u16string name;
    bool usable;
  } cases[] = {
      {u"Romwright_1.cab", true},
      {u"1.cab", true},
      {u"fw 11.cab", true},
      {u"fw.cab", false},  // its stem would name f1.cab
      {u"fw_1.CAB", false},
      {u"fw_1.cab ", false},
      {u"", false},
      {u"..\\..\\X_1.cab", false},
      {u"sub\\X_1.cab", false},
      {u"../X_1.cab", false},
      {u"C:X_1.cab", false},
      {u"C:\\X_1.cab", false},
      {u"\\\\server\\share\\X_1.cab", false},
      {u"X\"_1.cab", false},
      {u"X|_1.cab", false},
      {u"X*_1.cab", false},
      {u"X\t_1.cab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVolume1Name(c.name), c.usable) << base::ToUtf8(c.name);
  }
}

}  // namespace
}  // namespace unpacker
