// BIOS settings by selector (MF010C): the hard disk lock (2), memory encryption (153), ...
#include "bios_state.h"

namespace simulator::bios {
namespace {

// Request [8] uint32 0x90, [12] uint32 selector, [16] uint32 0x010C0090; reply [12] uint8 bit
// width, [20] uint32 value (unmasked: the caller cuts it to the width).
constexpr uint32_t kRequestTag = 0x90;
constexpr uint32_t kRequestSignature = 0x010C0090;
constexpr size_t kPacketLength = 32;

void ReadSetting(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketLength, kPacketLength) || packet.U32(8) != kRequestTag ||
      packet.U32(16) != kRequestSignature) {
    return packet.SetStatus(kStatusBadRequest);
  }
  const auto setting = state.config.biosSettings.find(packet.U32(12));
  if (setting == state.config.biosSettings.end()) return packet.SetStatus(kStatusFailed);
  packet.ClearReply();
  packet.Put8(12, setting->second.bitWidth);
  packet.Put32(20, setting->second.value);
  packet.SetStatus(0);
}

}  // namespace

void RegisterSettingFunctions(const RegisterFunction& add) { add(kMF010C, ReadSetting); }

}  // namespace simulator::bios
