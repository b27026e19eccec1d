// The update interface (MF1300) and the capsule upload (MF1301).
#include <algorithm>

#include "bios_state.h"
#include "pending_update_file.h"

namespace simulator::bios {
namespace {

// Request [8] uint16 upload flag, [10] uint16 n, [12] uint32 offset, [16] n bytes.
constexpr size_t kChunkHeader = 16;
constexpr uint32_t kLargestChunk = 65519;  // 16 + n must fit the 16-bit request length

// Reply [8] major, [10] minor, [12] flags, [16] ROM size, [20] BIOS size, [24] upload size.
// An interface query opens a new update session: a request still pending is withdrawn.
void InterfaceInformation(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketHeader, 26)) return packet.SetStatus(kStatusBadRequest);
  if (state.pending) {
    state.pending.reset();
    if (!state.sandbox.empty()) ForgetPendingUpdate(state.sandbox);
  }
  const UpdateInterface& ui = state.config.updateInterface;
  packet.ClearReply();
  packet.Put16(8, ui.major);
  packet.Put16(10, ui.minor);
  packet.Put32(12, ui.flags);
  packet.Put32(16, ui.romSize);
  packet.Put32(20, ui.biosSize);
  packet.Put16(24, ui.upload);
  packet.SetStatus(0);
}

// Keeps the chunk at its offset; a chunk of size 0 empties the flag's buffer.
void UploadChunk(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kChunkHeader, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  const uint16_t flag = packet.U16(8);
  const uint16_t size = packet.U16(10);
  const uint32_t offset = packet.U32(12);
  const std::span<const uint8_t> data = packet.Bytes(kChunkHeader, size);
  if (!state.AcceptsUploadFlag(flag) || size > state.config.updateInterface.upload || size > kLargestChunk ||
      data.size() != size || offset > kMaxCapsuleBytes - size) {
    return packet.SetStatus(kStatusBadRequest);
  }
  UploadBuffer& buffer = state.uploads[flag];
  buffer.content.reset();
  if (size == 0) {
    buffer.bytes.clear();
    buffer.bytes.shrink_to_fit();
    return packet.SetStatus(0);
  }
  if (buffer.bytes.size() < offset + size) {
    // Room for the ROM size the interface reports, taken once: a capsule arriving chunk by chunk
    // would otherwise be copied at every doubling (untouched room costs no memory).
    const size_t romSize = std::min(state.config.updateInterface.romSize, kMaxCapsuleBytes);
    if (buffer.bytes.capacity() < offset + size && offset + size <= romSize) buffer.bytes.reserve(romSize);
    buffer.bytes.resize(offset + size);
  }
  std::copy(data.begin(), data.end(), buffer.bytes.begin() + offset);
  state.lastUploadFlag = flag;
  packet.SetStatus(0);
}

}  // namespace

bool HasLegacyBiosFunctions(const UpdateInterface& ui) { return !ui.AtLeast(4); }
bool HasLegacyEcFunctions(const UpdateInterface& ui) { return !ui.AtLeast(5); }
bool HasCapsuleFunctions(const UpdateInterface& ui) { return ui.AtLeast(4); }

bool SimulatedBios::State::AcceptsUploadFlag(uint16_t uploadFlag) const {
  const UpdateInterface& ui = config.updateInterface;
  if (ui.uploadFlags) {
    return std::find(ui.uploadFlags->begin(), ui.uploadFlags->end(), uploadFlag) != ui.uploadFlags->end();
  }
  const bool lpcEc = config.ec.present && !config.ec.IsEspi();
  const bool espiEc = config.ec.present && config.ec.IsEspi();
  const bool battery = std::any_of(config.batteries.begin(), config.batteries.end(),
                                   [](const Battery& b) { return b.present; });
  const bool usbPd = config.usbPd[0].present || config.usbPd[1].present;
  switch (uploadFlag) {
    case 0: return HasLegacyBiosFunctions(ui);
    case 1: return HasLegacyEcFunctions(ui) && lpcEc;
    case 2: return ui.AtLeast(4);
    case 3: return ui.AtLeast(4) && config.me.kind != EngineKind::None;
    case 4: return ui.AtLeast(5) && battery;
    case 5: return ui.AtLeast(5) && lpcEc;
    case 6: return ui.AtLeast(5) && config.baseEc.present;
    case 7: return ui.AtLeast(6) && espiEc;
    case 8: return ui.AtLeast(6) && usbPd;
    default: return false;
  }
}

const CapsuleContent* SimulatedBios::State::Capsule(uint16_t uploadFlag) {
  const auto found = uploads.find(uploadFlag);
  if (found == uploads.end() || found->second.bytes.empty()) return nullptr;
  UploadBuffer& buffer = found->second;
  if (!buffer.content) buffer.content = ReadCapsule(uploadFlag, buffer.bytes);
  return &*buffer.content;
}

void RegisterUploadFunctions(const RegisterFunction& add) {
  add(kMF1300, InterfaceInformation);
  add(kMF1301, UploadChunk);
}

}  // namespace simulator::bios
