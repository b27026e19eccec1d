// The one mapping from an updater status to the error code the run reports.
#pragma once

#include <cstdint>

#include "romwright/update/updater_status.h"

namespace romwright {

// 0 for Done; the codes of the statuses that have their own; 9999 for every other status.
uint32_t ErrorFromStatus(UpdaterStatus status);

}  // namespace romwright
