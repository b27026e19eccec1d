#include "simulator/json_reader/json_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

namespace simulator {

using nlohmann::json;

void JsonReader::Fail(const std::string& where, const std::string& what) {
  if (ok()) error_ = where + ": " + what;
}

bool JsonReader::Unsigned(const json& value, const std::string& where, uint64_t max, uint64_t& out) {
  uint64_t parsed = 0;
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0)) {
    parsed = value.get<uint64_t>();
  } else if (value.is_string()) {
    std::string text = value.get<std::string>();
    int radix = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      text = text.substr(2);
      radix = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, radix);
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

bool JsonReader::Text(const json& value, const std::string& where, std::string& out) {
  if (!value.is_string()) {
    Fail(where, "expected a string");
    return false;
  }
  out = value.get<std::string>();
  return true;
}

bool JsonReader::Flag(const json& value, const std::string& where, bool& out) {
  if (!value.is_boolean()) {
    Fail(where, "expected true or false");
    return false;
  }
  out = value.get<bool>();
  return true;
}

bool JsonReader::Hex(const json& value, const std::string& where, std::vector<uint8_t>& out) {
  std::string text;
  if (!Text(value, where, text)) return false;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.size() % 2 != 0) {
    Fail(where, "odd number of hex digits");
    return false;
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    uint8_t byte = 0;
    const auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
    if (ec != std::errc() || end != digits.data() + i + 2) {
      Fail(where, "not hex");
      return false;
    }
    bytes.push_back(byte);
  }
  out = std::move(bytes);
  return true;
}

bool JsonReader::ResultCode(const json& value, const std::string& where, uint32_t& out) {
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number <= std::numeric_limits<uint32_t>::max()) {
      out = static_cast<uint32_t>(number);
      return true;
    }
  } else if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number >= std::numeric_limits<int32_t>::min()) {
      out = static_cast<uint32_t>(static_cast<int32_t>(number));
      return true;
    }
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    if (!text.empty() && text.front() != '-' && end != nullptr && *end == '\0' && errno == 0 &&
        number <= std::numeric_limits<uint32_t>::max()) {
      out = static_cast<uint32_t>(number);
      return true;
    }
  }
  Fail(where, "expected a 32-bit result code (a number or text such as \"0x80041010\")");
  return false;
}

void JsonReader::Members(const json& object, const std::string& where, std::initializer_list<const char*> known,
                            const Visit& visit) {
  if (!object.is_object()) {
    Fail(where, "expected an object");
    return;
  }
  for (const auto& [name, value] : object.items()) {
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    if (!isKnown) {
      Fail(where + "/" + name, "unknown member");
      return;
    }
    visit(name, value, where + "/" + name);
    if (!ok()) return;
  }
}

void JsonReader::Items(const json& list, const std::string& where,
                          const std::function<void(size_t, const json&, const std::string&)>& visit) {
  if (!list.is_array()) {
    Fail(where, "expected a list");
    return;
  }
  for (size_t i = 0; i < list.size() && ok(); ++i) visit(i, list[i], where + "/" + std::to_string(i));
}

}  // namespace simulator
