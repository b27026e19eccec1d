// Typed reading of profile members. Each reader names the member's JSON path in its error
// ("/windows/build: expected an unsigned integer, found a string").
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace simulator::machine {

class ProfileObject {
 public:
  // `value` must outlive the reader; `path` is its JSON pointer ("" for the document).
  ProfileObject(const nlohmann::json& value, std::string path, std::string& error);

  // False (with the error set) when the value is not an object.
  bool IsObject();

  bool Has(const char* name) const;
  std::string PathOf(const char* name) const { return path_ + "/" + name; }
  const nlohmann::json& Member(const char* name) const { return value_.at(name); }

  // Required members: an error when missing or of another type.
  bool Unsigned(const char* name, uint64_t max, uint64_t& out);
  bool Bool(const char* name, bool& out);
  bool Text(const char* name, std::u16string& out);

  // Optional members: `out` is left alone when the member is missing.
  bool OptionalUnsigned(const char* name, uint64_t max, uint64_t& out);
  bool OptionalText(const char* name, std::u16string& out);

  // Records an error about a member and returns false.
  bool Fail(const char* name, const std::string& what);

 private:
  const nlohmann::json* Find(const char* name, bool required);

  const nlohmann::json& value_;
  std::string path_;
  std::string& error_;
};

// "a string", "an object", ... for messages.
std::string DescribeType(const nlohmann::json& value);

}  // namespace simulator::machine
