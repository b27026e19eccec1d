#include "json_fields.h"

#include <charconv>
#include <optional>

#include "build_failure.h"

namespace fwimage::detail {

namespace {

std::optional<uint64_t> ParseNumberText(std::string_view text) {
  int radix = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The top level has no path of its own.
std::string Where(const std::string& path) { return path.empty() ? std::string("description") : path; }

}  // namespace

uint64_t ReadNumber(const Json& node, const std::string& path, uint64_t max) {
  std::optional<uint64_t> value;
  if (node.is_number_unsigned()) {
    value = node.get<uint64_t>();
  } else if (node.is_number_integer()) {
    throw BuildFailure(path + ": " + node.dump() + " is negative");
  } else if (node.is_string()) {
    value = ParseNumberText(node.get_ref<const std::string&>());
  }
  if (!value) throw BuildFailure(path + ": " + node.dump() + " is not a number (give 123 or \"0x7B\")");
  if (*value > max) throw BuildFailure(path + ": " + Hex(*value) + " is larger than " + Hex(max));
  return *value;
}

Fields::Fields(const Json& node, std::string path) : node_(node), path_(std::move(path)) {
  if (!node_.is_object()) {
    throw BuildFailure(Where(path_) + ": expected an object, found " + std::string(node_.type_name()));
  }
}

bool Fields::Has(std::string_view name) const { return node_.contains(name); }

const Json& Fields::Required(std::string_view name) {
  const Json* member = Optional(name);
  if (member == nullptr) throw BuildFailure(Where(path_) + ": missing member \"" + std::string(name) + "\"");
  return *member;
}

const Json* Fields::Optional(std::string_view name) {
  const auto found = node_.find(name);
  if (found == node_.end()) return nullptr;
  taken_.emplace(name);
  return &*found;
}

uint64_t Fields::Number(std::string_view name, uint64_t max) { return ReadNumber(Required(name), PathOf(name), max); }

uint64_t Fields::NumberOr(std::string_view name, uint64_t fallback, uint64_t max) {
  const Json* member = Optional(name);
  return member != nullptr ? ReadNumber(*member, PathOf(name), max) : fallback;
}

std::string Fields::Text(std::string_view name) {
  const Json& member = Required(name);
  if (!member.is_string()) Fail(name, "expected a text, found " + std::string(member.type_name()));
  return member.get<std::string>();
}

std::string Fields::TextOr(std::string_view name, std::string fallback) {
  return Has(name) ? Text(name) : std::move(fallback);
}

bool Fields::FlagOr(std::string_view name, bool fallback) {
  const Json* member = Optional(name);
  if (member == nullptr) return fallback;
  if (!member->is_boolean()) Fail(name, "expected true or false, found " + std::string(member->type_name()));
  return member->get<bool>();
}

std::string Fields::PathOf(std::string_view name) const {
  return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

void Fields::Fail(std::string_view name, const std::string& message) const {
  throw BuildFailure(PathOf(name) + ": " + message);
}

void Fields::Finish() const {
  for (auto it = node_.begin(); it != node_.end(); ++it) {
    if (!taken_.contains(it.key())) {
      throw BuildFailure(Where(path_) + ": unknown member \"" + it.key() + "\"");
    }
  }
}

std::string ElementPath(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

const Json& RequireArray(const Json& node, const std::string& path) {
  if (!node.is_array()) throw BuildFailure(path + ": expected a list, found " + std::string(node.type_name()));
  return node;
}

}  // namespace fwimage::detail
