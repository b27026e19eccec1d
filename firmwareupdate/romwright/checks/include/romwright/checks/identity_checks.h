// Whether this machine may take this image at all: its machine ID, model number and serial number
// against the Limit...RegEx settings. Each check logs its decision at level 2.
#pragma once

#include <cstdint>
#include <string_view>

#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

inline constexpr uint32_t kErrorMachineIdMismatch = 201;
inline constexpr uint32_t kErrorModelMismatch = 202;
inline constexpr uint32_t kErrorSerialNumberMismatch = 214;

// InvalidPattern: the setting's pattern cannot be used (logged); the run stops with kErrorInvalidRegEx.
enum class CheckVerdict { Pass, Fail, InvalidPattern };

// LimitMachineIdRegEx against the current ID; without it, current and new ID must be equal.
CheckVerdict CheckMachineId(std::u16string_view currentId, std::u16string_view newId, CPolicySettings& settings,
                            CLog& log);
// LimitModelRegEx; an empty setting skips the check.
CheckVerdict CheckModelNumber(std::u16string_view model, CPolicySettings& settings, CLog& log);
// LimitSerialNumberRegEx; an empty setting skips the check.
CheckVerdict CheckSerialNumber(std::u16string_view serial, CPolicySettings& settings, CLog& log);

// 0 for Pass, `failCode` for Fail, kErrorInvalidRegEx for InvalidPattern.
uint32_t ErrorFromVerdict(CheckVerdict verdict, uint32_t failCode);

}  // namespace romwright
