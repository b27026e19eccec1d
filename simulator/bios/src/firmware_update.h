// What the BIOS writes at a power cycle after an accepted update request.
#pragma once

#include <optional>

#include "bios_state.h"

namespace simulator::bios {

// Migration flag bit of "preserve misc data": the machine keeps its serial number.
inline constexpr uint32_t kPreserveMiscData = 0x1;

// Writes the pending capsule's firmware into `config`; a BIOS capsule also gives the misc table
// the driver is to serve from now on.
void ApplyUpdate(const PendingUpdate& update, BiosConfig& config, std::optional<InstalledMiscTable>& miscTable);

}  // namespace simulator::bios
