#include "simulator/json_reader/json_object.h"

#include <utility>

namespace simulator {

using nlohmann::json;

JsonObject::JsonObject(JsonReader& reader, const json& value, std::string path)
    : reader_(reader), value_(value), path_(std::move(path)) {
  if (!value_.is_object()) reader_.Fail(path_.empty() ? "/" : path_, "expected an object");
}

bool JsonObject::Has(std::string_view name) const { return value_.is_object() && value_.contains(name); }

const json* JsonObject::Optional(std::string_view name) {
  if (!ok() || !value_.is_object()) return nullptr;
  const auto found = value_.find(name);
  if (found == value_.end()) return nullptr;
  taken_.emplace(name);
  return &*found;
}

const json* JsonObject::Required(std::string_view name) {
  const json* member = Optional(name);
  if (member == nullptr) Fail(name, "missing");
  return member;
}

bool JsonObject::Unsigned(std::string_view name, uint64_t max, uint64_t& out) {
  const json* member = Required(name);
  return member != nullptr && reader_.Unsigned(*member, PathOf(name), max, out);
}

bool JsonObject::OptionalUnsigned(std::string_view name, uint64_t max, uint64_t& out) {
  const json* member = Optional(name);
  return member == nullptr ? ok() : reader_.Unsigned(*member, PathOf(name), max, out);
}

bool JsonObject::Text(std::string_view name, std::string& out) {
  const json* member = Required(name);
  return member != nullptr && reader_.Text(*member, PathOf(name), out);
}

bool JsonObject::OptionalText(std::string_view name, std::string& out) {
  const json* member = Optional(name);
  return member == nullptr ? ok() : reader_.Text(*member, PathOf(name), out);
}

bool JsonObject::Flag(std::string_view name, bool& out) {
  const json* member = Required(name);
  return member != nullptr && reader_.Flag(*member, PathOf(name), out);
}

bool JsonObject::OptionalFlag(std::string_view name, bool& out) {
  const json* member = Optional(name);
  return member == nullptr ? ok() : reader_.Flag(*member, PathOf(name), out);
}

bool JsonObject::Fail(std::string_view name, const std::string& what) {
  reader_.Fail(PathOf(name), what);
  return false;
}

bool JsonObject::Finish() {
  if (!ok() || !value_.is_object()) return false;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (!taken_.contains(it.key())) return Fail(it.key(), "unknown member");
  }
  return true;
}

}  // namespace simulator
