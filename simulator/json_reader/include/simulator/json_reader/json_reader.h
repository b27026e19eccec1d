// Strict reading of JSON documents, shared by every section reader of the machine profile and by
// fwimage's descriptions: a sticky error that names the JSON path at fault
// ("/bios/ec/id: not a number"), and objects whose unknown members are errors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simulator {

class JsonReader {
 public:
  explicit JsonReader(std::string& error) : error_(error) {}

  bool ok() const { return error_.empty(); }
  // Keeps the first error only: later reads still run but change nothing.
  void Fail(const std::string& where, const std::string& what);

  // Integers as JSON numbers or as decimal or "0x" hexadecimal text.
  template <typename T>
  bool Number(const nlohmann::json& value, const std::string& where, T& out) {
    uint64_t parsed = 0;
    if (!Unsigned(value, where, std::numeric_limits<T>::max(), parsed)) return false;
    out = static_cast<T>(parsed);
    return true;
  }

  // The same forms with a bound of the caller's (a field narrower than its type).
  bool Unsigned(const nlohmann::json& value, const std::string& where, uint64_t max, uint64_t& out);

  bool Text(const nlohmann::json& value, const std::string& where, std::string& out);
  bool Flag(const nlohmann::json& value, const std::string& where, bool& out);
  // Bytes as hexadecimal text; spaces between the digits are ignored ("20 00 D9 04").
  bool Hex(const nlohmann::json& value, const std::string& where, std::vector<uint8_t>& out);
  // A 32-bit result code (HRESULT, Win32 error): a number, negative ones as their 32-bit pattern,
  // or text in C notation ("0x80041010").
  bool ResultCode(const nlohmann::json& value, const std::string& where, uint32_t& out);

  // A list of exactly `count` numbers into `out`.
  template <typename T, size_t N>
  bool Numbers(const nlohmann::json& value, const std::string& where, std::array<T, N>& out) {
    if (!value.is_array() || value.size() != N) {
      Fail(where, "expected a list of " + std::to_string(N) + " numbers");
      return false;
    }
    for (size_t i = 0; i < N; ++i) {
      if (!Number(value[i], where + "/" + std::to_string(i), out[i])) return false;
    }
    return true;
  }

  // Visits the members of an object, refusing names it does not know (a misspelt member would
  // otherwise silently do nothing).
  using Visit = std::function<void(const std::string& name, const nlohmann::json& value, const std::string& at)>;
  void Members(const nlohmann::json& object, const std::string& where, std::initializer_list<const char*> known,
               const Visit& visit);

  // Visits the items of a list.
  void Items(const nlohmann::json& list, const std::string& where,
             const std::function<void(size_t index, const nlohmann::json& item, const std::string& at)>& visit);

 private:
  std::string& error_;
};

}  // namespace simulator
