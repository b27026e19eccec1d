#include "simulator/json_reader/json_reader.h"

#include <gtest/gtest.h>

namespace simulator {
namespace {

using nlohmann::json;

// Each read either gives the value or leaves the first error with the path it was given.
TEST(JsonReaderTest, ValuesAndTheErrorsThatNameThem) {
  struct Case {
    json value;
    std::string error;  // empty: read
  } numbers[] = {
      {7, ""}, {"0x1F", ""}, {"31", ""}, {256, "/n: out of range (at most 255)"}, {-1, "/n: expected an unsigned number"},
      {"0x", "/n: not a number"}, {"twelve", "/n: not a number"}, {true, "/n: expected an unsigned number"},
  };
  for (const Case& c : numbers) {
    std::string error;
    JsonReader reader(error);
    uint8_t out = 0;
    EXPECT_EQ(reader.Number(c.value, "/n", out), c.error.empty()) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
  }

  std::string error;
  JsonReader reader(error);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(reader.Hex("20 00 d9", "/h", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x20, 0x00, 0xD9}));
  uint32_t code = 0;
  ASSERT_TRUE(reader.ResultCode("0x80041010", "/r", code));
  EXPECT_EQ(code, 0x80041010u);
  ASSERT_TRUE(reader.ResultCode(-2147217392, "/r", code));
  EXPECT_EQ(code, 0x80041010u);
  EXPECT_FALSE(reader.Hex("123", "/odd", bytes));
  EXPECT_FALSE(reader.ResultCode("-5", "/later", code));
  EXPECT_EQ(error, "/odd: odd number of hex digits");  // the first error stays
}

TEST(JsonReaderTest, MembersRefuseUnknownNames) {
  std::string error;
  JsonReader reader(error);
  std::vector<std::string> seen;
  reader.Members(json{{"kind", 1}, {"kinds", 2}}, "/driver", {"kind"},
                 [&](const std::string& name, const json&, const std::string& at) { seen.push_back(at); });
  EXPECT_EQ(seen, std::vector<std::string>{"/driver/kind"});
  EXPECT_EQ(error, "/driver/kinds: unknown member");
}

}  // namespace
}  // namespace simulator
