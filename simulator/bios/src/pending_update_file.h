// An accepted update request outlives the program that made it, as it does in a real BIOS: it is
// kept in the sandbox until the next restart or shutdown of the machine, or until a new interface
// query withdraws it, so that a later simulated machine of the same sandbox still has it.
//   <sandbox>/.firmware/pending.json  { "function", "uploadFlag", "updateFlags", "migrationFlags"?,
//                                       "configuration": { "<type>": value, ... } }
//   <sandbox>/.firmware/pending.bin   the capsule bytes the request asked for
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "bios_state.h"

namespace simulator::bios {

bool SavePendingUpdate(const std::filesystem::path& sandbox, const PendingUpdate& pending,
                       std::span<const uint8_t> capsule, std::string& error);
// Nothing pending when the files are absent. The capsule is read again from its bytes.
bool LoadPendingUpdate(const std::filesystem::path& sandbox, std::optional<PendingUpdate>& pending,
                       std::string& error);
void ForgetPendingUpdate(const std::filesystem::path& sandbox);

}  // namespace simulator::bios
