#include "base/guid.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// {9B06DDF6-53D2-43A6-A88D-0DCE8416D39A} as SetupAPI holds it in memory.
constexpr Guid kCapsuleDriverBytes = {0xF6, 0xDD, 0x06, 0x9B, 0xD2, 0x53, 0xA6, 0x43,
                                      0xA8, 0x8D, 0x0D, 0xCE, 0x84, 0x16, 0xD3, 0x9A};

TEST(GuidTest, MakeGuidLaysOutTheFirstThreeFieldsLittleEndian) {
  EXPECT_EQ(kCapsuleDriverBytes,
            MakeGuid(0x9B06DDF6, 0x53D2, 0x43A6, {0xA8, 0x8D, 0x0D, 0xCE, 0x84, 0x16, 0xD3, 0x9A}));
}

TEST(GuidTest, FormatsAndParsesTheRegistryForm) {
  EXPECT_EQ(u"9B06DDF6-53D2-43A6-A88D-0DCE8416D39A", FormatGuid(kCapsuleDriverBytes));
  EXPECT_EQ(kCapsuleDriverBytes, ParseGuid("9B06DDF6-53D2-43A6-A88D-0DCE8416D39A"));
  EXPECT_EQ(kCapsuleDriverBytes, ParseGuid("{9b06ddf6-53d2-43a6-a88d-0dce8416d39a}"));
}

TEST(GuidTest, RejectsMalformedText) {
  for (const char* text : {"", "9B06DDF6-53D2-43A6-A88D-0DCE8416D39", "9B06DDF6-53D2-43A6-A88D+0DCE8416D39A",
                           "{9B06DDF6-53D2-43A6-A88D-0DCE8416D39A", "9B06DDF6-53D2-43A6-A88D-0DCE8416D3XA",
                           "9B06DDF6053D2-43A6-A88D-0DCE8416D39A"}) {
    EXPECT_FALSE(ParseGuid(text)) << text;
  }
}

TEST(GuidTest, ReadsSixteenBytesOnlyWhenTheyFit) {
  std::array<uint8_t, 18> data{};
  std::copy(kCapsuleDriverBytes.begin(), kCapsuleDriverBytes.end(), data.begin() + 2);
  EXPECT_EQ(kCapsuleDriverBytes, ReadGuidAt(data, 2));
  EXPECT_FALSE(ReadGuidAt(data, 3));
  EXPECT_FALSE(ReadGuidAt(data, 19));
}

}  // namespace
}  // namespace base
