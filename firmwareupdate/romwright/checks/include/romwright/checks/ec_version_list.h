// Some BIOS releases need a minimum EC firmware: the machine's EC is checked against a list of
// "id;version" entries, and only an older EC of the same line (major, minor, M number) objects.
#pragma once

#include <cstdint>
#include <string_view>

#include "romwright/core/log.h"
#include "romwright/model/bios_version.h"
#include "romwright/model/firmware_identity.h"

namespace romwright {

inline constexpr uint32_t kEcVersionTooOld = 220;

// `list` as the RequiredEcVersionList setting holds it: entries separated by ",". 0 or 220.
uint32_t CheckEcVersionList(const FirmwareIdentity& identity, std::u16string_view list, CLog& log);

// One "id;version" entry against the current EC. 0 or 220.
uint32_t CheckEcVersion(uint8_t currentId, const BiosVersion& current, std::u16string_view entry, CLog& log);

}  // namespace romwright
