// Strict reading of the description's JSON objects: every member must be known (a misspelt name
// is refused instead of silently doing nothing), and numbers may be JSON integers or texts in
// decimal or "0x" hexadecimal, since JSON itself has no hexadecimal numbers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fwimage::detail {

using Json = nlohmann::json;

// A number of a JSON node: an unsigned integer, or a text "123" / "0x7B". Throws BuildFailure
// naming `path` when it is neither or exceeds `max`.
uint64_t ReadNumber(const Json& node, const std::string& path, uint64_t max);

// One JSON object of the description, at `path` ("rom.volumes[1]"). Members are taken by name;
// Finish() refuses the members that nobody took.
class Fields {
 public:
  Fields(const Json& node, std::string path);

  bool Has(std::string_view name) const;
  const Json& Required(std::string_view name);
  const Json* Optional(std::string_view name);  // null when absent

  uint64_t Number(std::string_view name, uint64_t max);
  uint64_t NumberOr(std::string_view name, uint64_t fallback, uint64_t max);
  std::string Text(std::string_view name);
  std::string TextOr(std::string_view name, std::string fallback);
  bool FlagOr(std::string_view name, bool fallback);

  // The path of a member, for messages and for reading nested nodes.
  std::string PathOf(std::string_view name) const;
  const std::string& path() const { return path_; }

  [[noreturn]] void Fail(std::string_view name, const std::string& message) const;
  void Finish() const;

 private:
  const Json& node_;
  std::string path_;
  std::set<std::string, std::less<>> taken_;
};

// "path[3]".
std::string ElementPath(const std::string& path, size_t index);

// Throws when `node` is not an array.
const Json& RequireArray(const Json& node, const std::string& path);

}  // namespace fwimage::detail
