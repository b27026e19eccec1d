#include "unpacker/package/volume_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace unpacker {
namespace {

TEST(ParseVolumeSizeTest, DecimalWithLeadingSpaceUpTo32Bits) {
  const struct {
    std::u16string line;
    std::optional<uint32_t> size;
  } cases[] = {
      {u"7828897", 7828897u},
      {u"0", 0u},
      {u"  \t42", 42u},
      {u"42\r", 42u},
      {u"42 bytes", 42u},
      {u"0004294967295", 4294967295u},
      {u"4294967296", std::nullopt},
      {u"99999999999999999999999", std::nullopt},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"x42", std::nullopt},
      {u"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    EXPECT_EQ(ParseVolumeSize(c.line), c.size);
  }
}

}  // namespace
}  // namespace unpacker
