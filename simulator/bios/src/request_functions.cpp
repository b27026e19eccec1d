// The update request: legacy flag words (MF1303, MF1304, MF1306), the update configuration and
// supported information (MF1309), and the request of the newer interface (MF130A).
#include "bios_state.h"
#include "pending_update_file.h"

namespace simulator::bios {
namespace {

constexpr size_t kFlagRequest = 12;  // [8] uint32 flag word
constexpr uint32_t kGetSupportedInformation = 0;
constexpr uint32_t kSetUpdateConfiguration = 2;
constexpr uint32_t kMigrationConfiguration = 1;

// The update configuration type whose value is a capsule kind's update flag word.
uint32_t ConfigurationTypeOf(CapsuleKind kind) {
  switch (kind) {
    case CapsuleKind::Battery: return 3;
    case CapsuleKind::LpcEc:
    case CapsuleKind::BaseEc:
    case CapsuleKind::EspiEc: return 4;
    case CapsuleKind::UsbPd: return 5;
    default: return 0;
  }
}

bool IsBios(CapsuleKind kind) { return kind == CapsuleKind::Bios || kind == CapsuleKind::BiosWithMe; }

// Records the call; a request answered 0 (after the profile's override) becomes the pending update.
void Request(SimulatedBios::State& state, MiscPacket& packet, uint16_t function, uint16_t uploadFlag,
             uint32_t updateFlags, bool capsuleReady, uint8_t refusal) {
  const uint8_t status = state.Answer(function, capsuleReady ? 0 : refusal);
  state.requests.push_back({function, 0, updateFlags, status, uploadFlag});
  packet.SetStatus(status);
  if (status != 0 || !capsuleReady) return;  // an override may answer 0 without a capsule
  PendingUpdate pending;
  pending.function = function;
  pending.uploadFlag = uploadFlag;
  pending.updateFlags = updateFlags;
  pending.content = *state.Capsule(uploadFlag);
  if (function == kMF130A) {
    pending.configuration = state.configuration;
    if (IsBios(pending.content.kind) && state.configuration.count(kMigrationConfiguration) != 0) {
      pending.migrationFlags = state.configuration.at(kMigrationConfiguration);
    }
  } else if (IsBios(pending.content.kind)) {
    pending.migrationFlags = state.legacyMigrationFlags;
  }
  state.pending = std::move(pending);
  if (!state.sandbox.empty()) {
    std::string ignored;  // the running machine has the request all the same
    SavePendingUpdate(state.sandbox, *state.pending, state.uploads[uploadFlag].bytes, ignored);
  }
}

bool Recognised(SimulatedBios::State& state, uint16_t uploadFlag) {
  const CapsuleContent* capsule = state.Capsule(uploadFlag);
  return capsule != nullptr && capsule->recognised();
}

void LegacyMigrationFlags(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kFlagRequest, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  const uint32_t flags = packet.U32(8);
  const uint8_t status = state.Answer(kMF1303, 0);
  state.requests.push_back({kMF1303, 0, flags, status, 0});
  if (status == 0) state.legacyMigrationFlags = flags;
  packet.SetStatus(status);
}

void LegacyBiosUpdate(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kFlagRequest, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  Request(state, packet, kMF1304, 0, packet.U32(8), Recognised(state, 0), kStatusFailed);
}

void LegacyEcUpdate(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kFlagRequest, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  Request(state, packet, kMF1306, 1, packet.U32(8), Recognised(state, 1), kStatusFailed);
}

// Request [8] sub-function, [12] type (category), [16] value (set); reply [16] mask (get).
void Configuration(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(20, 20)) return packet.SetStatus(kStatusBadRequest);
  const uint32_t sub = packet.U32(8);
  const uint32_t type = packet.U32(12);
  const uint32_t value = packet.U32(16);
  if (sub == kGetSupportedInformation) {
    const auto mask = state.config.supported.find(type);
    if (mask == state.config.supported.end()) return packet.SetStatus(kStatusFailed);
    packet.Put32(16, mask->second);
    return packet.SetStatus(0);
  }
  if (sub != kSetUpdateConfiguration) return packet.SetStatus(kStatusBadRequest);
  const uint8_t status = state.Answer(kMF1309, 0);
  state.requests.push_back({kMF1309, type, value, status, 0});
  if (status == 0) state.configuration[type] = value;
  packet.SetStatus(status);
}

// The capsule of the latest upload, with the flag word its kind's configuration type holds.
void UpdateRequest(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kFlagRequest, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  const uint16_t flag = state.lastUploadFlag.value_or(0);
  const bool ready = state.lastUploadFlag && Recognised(state, flag);
  const auto flags = state.configuration.find(ConfigurationTypeOf(KindOfUploadFlag(flag)));
  Request(state, packet, kMF130A, flag, flags != state.configuration.end() ? flags->second : 0, ready,
          kStatusUnknownCapsule);
}

}  // namespace

void RegisterRequestFunctions(const RegisterFunction& add) {
  add(kMF1303, OnlyWhen(HasLegacyBiosFunctions, LegacyMigrationFlags));
  add(kMF1304, OnlyWhen(HasLegacyBiosFunctions, LegacyBiosUpdate));
  add(kMF1306, OnlyWhen(HasLegacyEcFunctions, LegacyEcUpdate));
  add(kMF1309, OnlyWhen(HasCapsuleFunctions, Configuration));
  add(kMF130A, OnlyWhen(HasCapsuleFunctions, UpdateRequest));
}

}  // namespace simulator::bios
