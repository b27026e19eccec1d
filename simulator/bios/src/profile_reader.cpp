/*
 * Reads profile JSON values into typed fields and records at most one error, prefixed with a path
 * such as "/bios/ec/id". Unsigned, Text and Flag each check one value and write their output only
 * on success. Members walks an object and refuses any name outside its known list. Items walks a
 * list and names each element by its index. Both walkers stop as soon as a visit leaves ok()
 * false, so later members are not visited and cannot replace the first message.
 */
#include "profile_reader.h"

#include <charconv>

namespace simulator::bios {

using nlohmann::json;

// The message is set only while ok() holds, so the caller always sees the first failure and never
// a later one.
void ProfileReader::Fail(const std::string& where, const std::string& what) {
  if (ok()) error_ = where + ": " + what;
}

// Accepts a JSON unsigned number, a non-negative integer, or a string in decimal or hex with a
// 0x/0X prefix. For example, "0x100" parses to 256, which fails with max 255 as "out of range (at
// most 255)". On any failure out is left untouched.
bool ProfileReader::Unsigned(const json& value, const std::string& where, uint64_t max, uint64_t& out) {
  uint64_t parsed = 0;
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0)) {
    parsed = value.get<uint64_t>();
  } else if (value.is_string()) {
    std::string text = value.get<std::string>();
    int radix = 10;
    // The size test keeps a bare "0x" as decimal text, so from_chars stops after the "0" and the
    // trailing 'x' gives "not a number".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      text = text.substr(2);
      radix = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, radix);
    // Rejects "", a sign, trailing characters such as "12a", and values too large for uint64_t,
    // all with the same message.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      Fail(where, "not a number");
      return false;
    }
  } else {
    Fail(where, "expected an unsigned number");
    return false;
  }
  if (parsed > max) {
    Fail(where, "out of range (at most " + std::to_string(max) + ")");
    return false;
  }
  out = parsed;
  return true;
}

bool ProfileReader::Text(const json& value, const std::string& where, std::string& out) {
  if (!value.is_string()) {
    Fail(where, "expected a string");
    return false;
  }
  out = value.get<std::string>();
  return true;
}

bool ProfileReader::Flag(const json& value, const std::string& where, bool& out) {
  if (!value.is_boolean()) {
    Fail(where, "expected true or false");
    return false;
  }
  out = value.get<bool>();
  return true;
}

void ProfileReader::Members(const json& object, const std::string& where, std::initializer_list<const char*> known,
                            const Visit& visit) {
  if (!object.is_object()) {
    Fail(where, "expected an object");
    return;
  }
  for (const auto& [name, value] : object.items()) {
    bool isKnown = false;
    // Names are compared exactly, so case differences count as unknown.
    for (const char* k : known) isKnown = isKnown || name == k;
    if (!isKnown) {
      Fail(where + "/" + name, "unknown member");
      return;
    }
    visit(name, value, where + "/" + name);
    if (!ok()) return;
  }
}

void ProfileReader::Items(const json& list, const std::string& where,
                          const std::function<void(size_t, const json&, const std::string&)>& visit) {
  if (!list.is_array()) {
    Fail(where, "expected a list");
    return;
  }
  // The ok() test stops the loop before the next element once a visit has failed.
  for (size_t i = 0; i < list.size() && ok(); ++i) visit(i, list[i], where + "/" + std::to_string(i));
}

}  // namespace simulator::bios
