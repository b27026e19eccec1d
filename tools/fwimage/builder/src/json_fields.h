// The description's JSON objects, read through the shared strict reader (simulator/json_reader):
// every member must be known (a misspelt name is refused instead of silently doing nothing),
// numbers may be JSON integers or texts in decimal or "0x" hexadecimal, and errors name the JSON
// pointer at fault ("/rom/volumes/1/colour: unknown member"). The builder's errors are
// BuildFailure exceptions, so a failed read throws the reader's message.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "simulator/json_reader/json_object.h"
#include "simulator/json_reader/json_reader.h"

namespace fwimage::detail {

using Json = nlohmann::json;

// A number of a JSON node no larger than `max`; throws BuildFailure naming `path` otherwise.
uint64_t ReadNumber(const Json& node, const std::string& path, uint64_t max);

// One JSON object of the description, at `path` ("/rom/volumes/1"; "" for the document). Members
// are taken by name; Finish() refuses the members that nobody took.
class Fields {
 public:
  Fields(const Json& node, std::string path);
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  bool Has(std::string_view name) const { return object_.Has(name); }
  const Json& Required(std::string_view name);
  const Json* Optional(std::string_view name) { return object_.Optional(name); }  // null when absent

  uint64_t Number(std::string_view name, uint64_t max);
  uint64_t NumberOr(std::string_view name, uint64_t fallback, uint64_t max);
  std::string Text(std::string_view name);
  std::string TextOr(std::string_view name, std::string fallback);
  bool FlagOr(std::string_view name, bool fallback);

  // The path of a member, for messages and for reading nested nodes.
  std::string PathOf(std::string_view name) const { return object_.PathOf(name); }
  const std::string& path() const { return object_.path(); }

  [[noreturn]] void Fail(std::string_view name, const std::string& message) const;
  void Finish();

 private:
  void ThrowOnError() const;

  std::string error_;
  simulator::JsonReader reader_{error_};
  simulator::JsonObject object_;
};

// "path/3".
std::string ElementPath(const std::string& path, size_t index);

// Throws when `node` is not an array.
const Json& RequireArray(const Json& node, const std::string& path);

}  // namespace fwimage::detail
