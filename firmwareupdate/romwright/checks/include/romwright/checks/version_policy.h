// Whether the step from the current BIOS to the updated one is allowed: the Permit... settings
// over the parsed versions, the version limits, the same-version and downgrade policies, and the
// management engine's SKU and version as the BIOS reported them. Every decision is logged at level 2.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/update/check_results.h"

namespace romwright {

// Result codes; 203 to 213 are the refusals in the order the rules are applied.
inline constexpr uint32_t kErrorMajorDiffers = 203;
inline constexpr uint32_t kErrorMinorDiffers = 204;
inline constexpr uint32_t kErrorM00ToM00 = 205;
inline constexpr uint32_t kErrorM00ToMxx = 206;
inline constexpr uint32_t kErrorMxxToMxx = 207;
inline constexpr uint32_t kErrorMxxToMyy = 208;
inline constexpr uint32_t kErrorMxxToM00 = 209;
inline constexpr uint32_t kErrorFromSampleBios = 210;
inline constexpr uint32_t kErrorToSampleBios = 211;
inline constexpr uint32_t kErrorVersionRegExMismatch = 212;
inline constexpr uint32_t kErrorVersionStrMismatch = 213;
inline constexpr uint32_t kErrorSameVersion = 300;
inline constexpr uint32_t kErrorOlderVersion = 301;
inline constexpr uint32_t kErrorMeDowngrade = 302;
inline constexpr uint32_t kErrorTxeDowngrade = 303;
inline constexpr uint32_t kErrorMeSkuDiffers = 304;
inline constexpr uint32_t kErrorTxeSkuDiffers = 305;
inline constexpr uint32_t kErrorCurrentVersionFormat = 1006;
inline constexpr uint32_t kErrorNewVersionFormat = 1007;

// Present when the capsule carries a management-engine (ME or TXE) image.
struct EngineVersions {
  bool isTxe = false;
  std::u16string_view currentVersion;
  std::u16string_view newVersion;
};

struct VersionPolicyInput {
  std::u16string_view currentVersion;
  // The version the machine will report after the update.
  std::u16string_view updatedVersion;
  std::optional<EngineVersions> engine;
  // What the BIOS reported about the capsule; only ME entries (type 1) are read.
  std::span<const CheckResultEntry> results;
};

// The caller's run state that the policy may change.
struct VersionPolicyFlags {
  // Set (never cleared) when SameVersionPolicy or DowngradePolicy is 1: the checks go on, but the
  // run restarts Windows without requesting the update.
  bool rebootWithoutUpdate = false;
};

// 0 to go on, or one of the codes above, or kErrorInvalidRegEx for an unusable LimitVersionRegEx.
uint32_t CheckVersionPolicy(const VersionPolicyInput& input, CPolicySettings& settings, CLog& log,
                            VersionPolicyFlags& flags);

}  // namespace romwright
