#include "hresult_member.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace platform::host {

bool ReadResultCode(const nlohmann::json& value, const std::string& path, uint32_t& code, std::string& error) {
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number <= std::numeric_limits<uint32_t>::max()) {
      code = static_cast<uint32_t>(number);
      return true;
    }
  } else if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number >= std::numeric_limits<int32_t>::min()) {
      code = static_cast<uint32_t>(static_cast<int32_t>(number));
      return true;
    }
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    if (!text.empty() && text.front() != '-' && end != nullptr && *end == '\0' && errno == 0 &&
        number <= std::numeric_limits<uint32_t>::max()) {
      code = static_cast<uint32_t>(number);
      return true;
    }
  }
  error = path + ": expected a 32-bit result code (a number or text such as \"0x80041010\")";
  return false;
}

}  // namespace platform::host
