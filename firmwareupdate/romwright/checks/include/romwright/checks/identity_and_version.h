// The four identity and version checks in their fixed order, stopping at the first refusal:
// machine ID, model number, version policy, serial number.
#pragma once

#include <cstdint>
#include <string_view>

#include "romwright/checks/version_policy.h"

namespace romwright {

struct IdentityFacts {
  std::u16string_view currentMachineId;
  std::u16string_view newMachineId;
  std::u16string_view model;
  std::u16string_view serial;
  VersionPolicyInput versions;
};

// 0, 201, 202, a version policy code, 214, or kErrorInvalidRegEx.
uint32_t CheckIdentityAndVersion(const IdentityFacts& facts, CPolicySettings& settings, CLog& log,
                                 VersionPolicyFlags& flags);

}  // namespace romwright
