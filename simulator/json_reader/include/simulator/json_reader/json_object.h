// One JSON object read member by member, for readers that take members by name
// rather than visit them: a missing required member and a member nobody took
// (Finish) are errors naming its path.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "simulator/json_reader/json_reader.h"

namespace simulator {

class JsonObject {
 public:
  // `value` must outlive the object; `path` is its JSON pointer ("" for the
  // document). Fails through `reader` when `value` is not an object.
  JsonObject(JsonReader& reader, const nlohmann::json& value, std::string path);
  JsonObject(JsonReader& reader, nlohmann::json&& value, std::string path) = delete;

  bool ok() const { return reader_.ok(); }
  JsonReader& reader() { return reader_; }
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

  bool Has(std::string_view name) const;
  // Null when absent (and, for Required, with the error set).
  const nlohmann::json* Optional(std::string_view name);
  const nlohmann::json* Required(std::string_view name);

  // Required members; the Optional forms leave `out` alone when the member is
  // absent.
  template <typename T>
  bool Number(std::string_view name, T& out) {
    const nlohmann::json* member = Required(name);
    return member != nullptr && reader_.Number(*member, PathOf(name), out);
  }
  template <typename T>
  bool OptionalNumber(std::string_view name, T& out) {
    const nlohmann::json* member = Optional(name);
    return member == nullptr ? ok() : reader_.Number(*member, PathOf(name), out);
  }
  bool Unsigned(std::string_view name, uint64_t max, uint64_t& out);
  bool OptionalUnsigned(std::string_view name, uint64_t max, uint64_t& out);
  bool Text(std::string_view name, std::string& out);
  bool OptionalText(std::string_view name, std::string& out);
  bool Flag(std::string_view name, bool& out);
  bool OptionalFlag(std::string_view name, bool& out);

  // Records an error about a member and returns false.
  bool Fail(std::string_view name, const std::string& what);
  // Refuses the members nobody took.
  bool Finish();

 private:
  JsonReader& reader_;
  const nlohmann::json& value_;
  std::string path_;
  std::set<std::string, std::less<>> taken_;
};

}  // namespace simulator
