// Result codes as a profile writes them: a number, or a string in C notation ("0x80041010").
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::host {

// False with `error` ("<path>: ...") unless `value` is a number or numeric text within 32 bits.
bool ReadResultCode(const nlohmann::json& value, const std::string& path, uint32_t& code, std::string& error);

}  // namespace platform::host
