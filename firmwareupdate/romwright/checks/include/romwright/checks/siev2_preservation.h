// Whether the SIEv2 data of the current BIOS survives the update, and with it which M number and
// build the machine reports afterwards: the current ones when the data is kept, else the new
// BIOS's own.
#pragma once

#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/model/firmware_identity.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {

// Logs its decision in one line. The policy is the setting PreserveSIEv2Data; what else is kept
// (misc data, NVRAM, setup) is read from the update options as they were derived from the
// settings before the checks, since those go to the BIOS even after the NVRAM compatibility
// check rewrote the settings file. `imageSupportsSiev2`: the uploaded capsule declares support.
bool DecideSiev2Preservation(const FirmwareIdentity& identity, const CSecureUpdateSettings& options,
                             bool imageSupportsSiev2, CPolicySettings& settings, CLog& log);

// The new BIOS's major, minor, level and suffix with the M number and build of the current BIOS
// when SIEv2 data is preserved, else of the new BIOS.
BiosVersionRecord UpdatedBiosVersion(const FirmwareIdentity& identity, bool preserveSiev2);

}  // namespace romwright
