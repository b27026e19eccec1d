#include "profile_members.h"

#include <utility>

#include "base/text.h"

namespace simulator::machine {

std::string DescribeType(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number with a fraction";
    default: return "a value of another kind";
  }
}

ProfileObject::ProfileObject(const nlohmann::json& value, std::string path, std::string& error)
    : value_(value), path_(std::move(path)), error_(error) {}

bool ProfileObject::IsObject() {
  if (value_.is_object()) return true;
  error_ = (path_.empty() ? std::string("/") : path_) + ": expected an object, found " + DescribeType(value_);
  return false;
}

bool ProfileObject::Has(const char* name) const { return value_.is_object() && value_.contains(name); }

bool ProfileObject::Fail(const char* name, const std::string& what) {
  error_ = PathOf(name) + ": " + what;
  return false;
}

const nlohmann::json* ProfileObject::Find(const char* name, bool required) {
  const auto it = value_.find(name);
  if (it != value_.end()) return &*it;
  if (required) Fail(name, "missing");
  return nullptr;
}

bool ProfileObject::Unsigned(const char* name, uint64_t max, uint64_t& out) {
  const nlohmann::json* member = Find(name, true);
  if (member == nullptr) return false;
  if (!member->is_number_integer()) {
    return Fail(name, "expected an unsigned integer, found " + DescribeType(*member));
  }
  if (!member->is_number_unsigned() && member->get<int64_t>() < 0) {
    return Fail(name, "expected an unsigned integer, found a negative integer");
  }
  const uint64_t value = member->get<uint64_t>();
  if (value > max) return Fail(name, "the value " + std::to_string(value) + " is above " + std::to_string(max));
  out = value;
  return true;
}

bool ProfileObject::OptionalUnsigned(const char* name, uint64_t max, uint64_t& out) {
  return !Has(name) || Unsigned(name, max, out);
}

bool ProfileObject::Bool(const char* name, bool& out) {
  const nlohmann::json* member = Find(name, true);
  if (member == nullptr) return false;
  if (!member->is_boolean()) return Fail(name, "expected true or false, found " + DescribeType(*member));
  out = member->get<bool>();
  return true;
}

bool ProfileObject::Text(const char* name, std::u16string& out) {
  const nlohmann::json* member = Find(name, true);
  if (member == nullptr) return false;
  if (!member->is_string()) return Fail(name, "expected a string, found " + DescribeType(*member));
  out = base::FromUtf8(member->get_ref<const std::string&>());
  return true;
}

bool ProfileObject::OptionalText(const char* name, std::u16string& out) { return !Has(name) || Text(name, out); }

}  // namespace simulator::machine
