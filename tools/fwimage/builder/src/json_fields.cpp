/*
 * Turns the strict reader's error text into exceptions: each Fields accessor asks the JsonObject
 * for a member, which records any problem in error_, and then ThrowOnError throws it as a
 * BuildFailure. A caller therefore never sees a partial read and needs no error checks of its own.
 */
#include "json_fields.h"

#include <utility>

#include "build_failure.h"

namespace fwimage::detail {

// Uses its own reader and error text for a node that is not read as a member of a Fields object.
uint64_t ReadNumber(const Json& node, const std::string& path, uint64_t max) {
  std::string error;
  simulator::JsonReader reader(error);
  uint64_t value = 0;
  if (!reader.Unsigned(node, path, max, value)) throw BuildFailure(error);
  return value;
}

// Throws at once if the JsonObject recorded an error while taking the node.
Fields::Fields(const Json& node, std::string path) : object_(reader_, node, std::move(path)) { ThrowOnError(); }

void Fields::ThrowOnError() const {
  if (!error_.empty()) throw BuildFailure(error_);
}

const Json& Fields::Required(std::string_view name) {
  const Json* member = object_.Required(name);
  // The error check runs before the member is dereferenced.
  ThrowOnError();
  return *member;
}

uint64_t Fields::Number(std::string_view name, uint64_t max) {
  uint64_t value = 0;
  object_.Unsigned(name, max, value);
  ThrowOnError();
  return value;
}

uint64_t Fields::NumberOr(std::string_view name, uint64_t fallback, uint64_t max) {
  // The fallback is overwritten only when the member is present, and is returned as it stands
  // otherwise.
  object_.OptionalUnsigned(name, max, fallback);
  ThrowOnError();
  return fallback;
}

std::string Fields::Text(std::string_view name) {
  std::string text;
  object_.Text(name, text);
  ThrowOnError();
  return text;
}

std::string Fields::TextOr(std::string_view name, std::string fallback) {
  object_.OptionalText(name, fallback);
  ThrowOnError();
  return fallback;
}

bool Fields::FlagOr(std::string_view name, bool fallback) {
  object_.OptionalFlag(name, fallback);
  ThrowOnError();
  return fallback;
}

void Fields::Fail(std::string_view name, const std::string& message) const {
  throw BuildFailure(PathOf(name) + ": " + message);
}

void Fields::Finish() {
  object_.Finish();
  ThrowOnError();
}

// For example ("/rom/volumes", 1) gives "/rom/volumes/1".
std::string ElementPath(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

const Json& RequireArray(const Json& node, const std::string& path) {
  // Returns the node itself, so the check can be used inline where the array is taken.
  if (!node.is_array()) throw BuildFailure(path + ": expected a list");
  return node;
}

}  // namespace fwimage::detail
