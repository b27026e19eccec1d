// The management-engine SKU of our machines whose BIOS id alone decides it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace romwright {

// Exact, case-sensitive match of the whole BIOS id text.
std::optional<uint16_t> LookUpMeSku(std::u16string_view biosId);

}  // namespace romwright
