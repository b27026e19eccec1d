// Ids of test_resources.rc.
#pragma once

#include <cstdint>

namespace platform::win32::testing {

inline constexpr uint16_t kRcDataText = 1001;   // "Romwright", 9 bytes, no terminator
inline constexpr uint16_t kRcDataEmpty = 1002;  // 0 bytes
inline constexpr uint16_t kRcDataMissing = 1099;
inline constexpr uint32_t kString = 2001;       // "Windows tier string"
inline constexpr uint32_t kStringMissing = 2099;

}  // namespace platform::win32::testing
