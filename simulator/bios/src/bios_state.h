// The simulated BIOS's state, shared by its misc function handlers (which run under the driver's
// lock) and the machine's restart entry (which runs outside it).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "misc_packet.h"
#include "simulator/bios/simulated_bios.h"

namespace simulator::bios {

// The misc table the driver serves for firmware an update wrote.
struct InstalledMiscTable {
  std::array<uint8_t, kMiscTableHeaderBytes> header{};
  std::map<uint16_t, std::vector<uint8_t>> entries;
};

struct UploadBuffer {
  std::vector<uint8_t> bytes;
  std::optional<CapsuleContent> content;  // read on first need, forgotten with every chunk
};

struct SimulatedBios::State {
  mutable std::mutex mutex;
  BiosConfig config;
  std::filesystem::path sandbox;
  std::optional<InstalledMiscTable> miscTable;
  driver::SimulatedDriver* driver = nullptr;

  // Volatile until the next power cycle.
  std::map<uint16_t, UploadBuffer> uploads;
  std::optional<uint16_t> lastUploadFlag;  // flag of the latest chunk with data
  std::map<uint32_t, uint32_t> configuration;  // MF1309 "set update configuration" by type
  std::optional<uint32_t> legacyMigrationFlags;  // MF1303
  std::optional<PendingUpdate> pending;
  std::vector<RecordedRequest> requests;
  std::vector<PasswordCall> passwordCalls;
  uint32_t wrongPasswordAttempts = 0;  // since the last right one

  // The profile's status for `function` when it names one, else `own`.
  uint8_t Answer(uint16_t function, uint8_t own) const;
  bool AcceptsUploadFlag(uint16_t uploadFlag) const;
  // The capsule an upload flag holds, read once per change; null when the flag holds nothing.
  const CapsuleContent* Capsule(uint16_t uploadFlag);
};

// Handlers get the state locked and the packet; they set the status themselves.
using BiosFunction = std::function<void(SimulatedBios::State& state, MiscPacket& packet)>;
using RegisterFunction = std::function<void(uint16_t function, BiosFunction handler)>;

void RegisterIdentityFunctions(const RegisterFunction& add);
void RegisterUploadFunctions(const RegisterFunction& add);
void RegisterCheckFunctions(const RegisterFunction& add);
void RegisterRequestFunctions(const RegisterFunction& add);
void RegisterVariableFunctions(const RegisterFunction& add);
void RegisterSettingFunctions(const RegisterFunction& add);
void RegisterPasswordFunctions(const RegisterFunction& add);

// Serial number: five characters and a 24-bit number, little-endian.
void PutSerial(MiscPacket& packet, size_t offset, const BiosIdentity& identity);

// Interface generations: new-style BIOS functions from I/F 4, LPC EC from I/F 5.
bool HasLegacyBiosFunctions(const UpdateInterface& ui);  // MF1302 to MF1304
bool HasLegacyEcFunctions(const UpdateInterface& ui);    // MF1305, MF1306
bool HasCapsuleFunctions(const UpdateInterface& ui);     // MF1307 to MF130A

// `function` on an interface generation that has it; elsewhere it answers like an unknown function.
inline BiosFunction OnlyWhen(bool (*available)(const UpdateInterface&), BiosFunction function) {
  return [available, function = std::move(function)](SimulatedBios::State& state, MiscPacket& packet) {
    if (!available(state.config.updateInterface)) return packet.SetStatus(kStatusNotThisInterface);
    function(state, packet);
  };
}

}  // namespace simulator::bios
