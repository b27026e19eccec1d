#include "simulator/json_reader/json_object.h"

#include <gtest/gtest.h>

namespace simulator {
namespace {

using nlohmann::json;

struct Read {
  bool ok;
  std::string error;
};

// Reads {"size", "name"?, "flag"?} from `value` and refuses anything else.
Read ReadSample(const json& value) {
  std::string error;
  JsonReader reader(error);
  JsonObject object(reader, value, "/rom/volumes/1");
  uint32_t size = 0;
  std::string name = "unnamed";
  bool flag = false;
  const bool ok = object.Number("size", size) && object.OptionalText("name", name) &&
                  object.OptionalFlag("flag", flag) && object.Finish();
  return {ok, error};
}

TEST(JsonObjectTest, MembersByNameWithTheirPaths) {
  const struct {
    json value;
    std::string error;  // empty: read
  } cases[] = {
      {json{{"size", "0x1000"}, {"name", "main"}}, ""},
      {json{{"size", 1}, {"colour", "red"}}, "/rom/volumes/1/colour: unknown member"},
      {json{{"name", "main"}}, "/rom/volumes/1/size: missing"},
      {json{{"size", 1}, {"flag", "yes"}}, "/rom/volumes/1/flag: expected true or false"},
      {json{{"size", 5000000000}}, "/rom/volumes/1/size: out of range (at most 4294967295)"},
      {json::array(), "/rom/volumes/1: expected an object"},
  };
  for (const auto& c : cases) {
    const Read read = ReadSample(c.value);
    EXPECT_EQ(read.ok, c.error.empty()) << c.value;
    EXPECT_EQ(read.error, c.error) << c.value;
  }
}

TEST(JsonObjectTest, TheDocumentItselfIsNamedSlash) {
  std::string error;
  JsonReader reader(error);
  const json notAnObject = 5;  // the object keeps a reference: it must outlive it
  JsonObject object(reader, notAnObject, "");
  EXPECT_FALSE(object.Has("windows"));
  EXPECT_EQ(error, "/: expected an object");
}

}  // namespace
}  // namespace simulator
