// Reads what firmware the machine carries now through the firmware service calls and logs it.
#pragma once

#include <cstdint>

#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/model/firmware_identity.h"

namespace romwright {

// Fills the current-machine fields of `identity`. Every read that fails leaves its field as it was
// (or marks it absent); only the BIOS information has a fallback, the misc table. Always 0.
uint32_t ReadFirmwareIdentity(MiscCommon::CMiscCommon& channel, CLog& log, FirmwareIdentity& identity);

// The identity records of version bytes as the BIOS reports them.
EcVersionRecord EcVersionOf(const MiscCommon::VersionBytes& bytes);
BiosVersionRecord BiosVersionOf(const MiscCommon::VersionBytes& bytes, uint16_t build);

}  // namespace romwright
