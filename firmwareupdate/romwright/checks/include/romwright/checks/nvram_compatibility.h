// Whether the machine's NVRAM, kept across the update, suits the new BIOS: by the NVRAM hash both
// BIOSes declare (misc table entry 30), else by the sizes of "Setup" and "AMITSESetup" (the BIOS's
// variables against the defaults in the new image's NVRAM store). Whatever cannot be compared is
// logged and taken as compatible.
#pragma once

#include <cstdint>
#include <span>

#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

// 0 or kErrorNvramIncompatible. With CheckNvramCompatibility=2 an incompatible NVRAM is not kept
// instead: PreserveNVRAM=0 and PreserveSetup=1 go into the settings file, which the later checks
// read (the update options derived before stay as they are).
uint32_t CheckNvramCompatibility(std::span<const uint8_t> image, MiscCommon::CMiscCommon& channel,
                                 CPolicySettings& settings, CLog& log);

}  // namespace romwright
