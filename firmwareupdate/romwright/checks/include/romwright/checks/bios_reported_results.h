// What the BIOS found in the uploaded capsule (check-result entries of kind 0, the BIOS): errors
// (codes 0 to 127), a CRC error (128), a different Computrace function (144), notices that pass
// (129, 130, 145, 146, 160) and warnings this program does not know (the rest up to 255).
#pragma once

#include <cstdint>
#include <span>

#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/update/check_results.h"

namespace romwright {

// 0, kErrorUnexpected (an error or an unknown warning), kErrorBiosReportedCrc or
// kErrorComputraceDiffers (unless IgnoreComputrace). Every finding of a kind is logged before the
// check returns, in ascending order of its code.
uint32_t CheckBiosReportedResults(std::span<const CheckResultEntry> results, CPolicySettings& settings, CLog& log);

}  // namespace romwright
