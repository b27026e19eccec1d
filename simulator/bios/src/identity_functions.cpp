// The identity reads: BIOS information, EC, ME / TXE, batteries, base EC and USB-PD controllers.
#include <algorithm>

#include "bios_state.h"

namespace simulator::bios {
namespace {

// MF021E request bytes (reply byte 8 = 0 means "answered").
constexpr uint8_t kQueryPrefix = 0xC0;
constexpr uint8_t kBaseEcQuery = 0xC4;
constexpr uint8_t kUsbPdQuery = 0xDE;
constexpr uint8_t kUsbPdReadyQuery = 0xBD;
// The query[3] value that selects the second USB-PD controller; 0 selects the first.
constexpr uint8_t kUsbPdController1 = 0x10;
// These two EC addresses are answered from dedicated fields: 0x00 gives the bus and 0xF8 gives the
// id. Any other address is looked up in the bytes map.
constexpr uint8_t kEcBusAddress = 0x00;
constexpr uint8_t kEcIdAddress = 0xF8;

// [8] 16 bytes BIOS id; [32] version bytes and [36] M number; [40] build; [42] sVer; [48] serial;
// [56] 20 bytes model.
void BiosInformation(SimulatedBios::State& state, MiscPacket& packet) {
  // Only the header is needed in the request, but the reply must reach byte 76, the end of the
  // 20-byte model at 56.
  if (!packet.Fits(kPacketHeader, 76)) return packet.SetStatus(kStatusBadRequest);
  const BiosIdentity& identity = state.config.identity;
  // The reply is cleared first, so a text shorter than its width leaves zeros behind it rather
  // than leftover request bytes.
  packet.ClearReply();
  packet.PutText(8, identity.biosId, 16);
  packet.PutBytes(32, identity.version);
  packet.Put16(40, identity.build);
  packet.Put16(42, identity.sVer);
  PutSerial(packet, 48, identity);
  packet.PutText(56, identity.model, 20);
  packet.SetStatus(0);
}

// [9] five version bytes of the EC on either bus.
void EcVersion(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketHeader, 14)) return packet.SetStatus(kStatusBadRequest);
  // A missing EC fails with kStatusFailed, whereas a reply too short gets kStatusBadRequest.
  if (!state.config.ec.present) return packet.SetStatus(kStatusFailed);
  packet.ClearReply();
  packet.PutBytes(9, state.config.ec.version);
  packet.SetStatus(0);
}

void ReadEcByte(SimulatedBios::State& state, MiscPacket& packet) {
  // The address is request byte 8 and the value is written back into that same byte, so both
  // lengths must be at least 9.
  if (!packet.Fits(9, 9)) return packet.SetStatus(kStatusBadRequest);
  const EmbeddedController& ec = state.config.ec;
  const uint8_t address = packet.U8(8);
  std::optional<uint8_t> value;
  if (address == kEcBusAddress) {
    value = ec.bus;
  } else if (address == kEcIdAddress) {
    value = ec.id;
  } else if (const auto byte = ec.bytes.find(address); byte != ec.bytes.end()) {
    value = byte->second;
  }
  // An absent EC fails even for the bus and id addresses, and so does an address missing from the
  // map.
  if (!ec.present || !value) return packet.SetStatus(kStatusFailed);
  packet.Put8(8, *value);
  packet.SetStatus(0);
}

// The four reply bytes of an MF021E query, or nothing when no component answers it.
std::optional<std::array<uint8_t, 4>> EcQuery(const BiosConfig& config, const std::array<uint8_t, 4>& query) {
  // Every query must start with 0xC0, whatever component it addresses.
  if (query[0] != kQueryPrefix) return std::nullopt;
  if (query[1] == kBaseEcQuery && config.baseEc.present) {
    const BaseEc& base = config.baseEc;
    // For the base EC, sub-query 0/0 gives version bytes 0 to 2, 0/1 gives bytes 3 and 4, and 2/0
    // gives the id. Reply byte 0 is 0 in each case.
    if (query[2] == 0 && query[3] == 0) return std::array<uint8_t, 4>{0, base.version[0], base.version[1], base.version[2]};
    if (query[2] == 0 && query[3] == 1) return std::array<uint8_t, 4>{0, base.version[3], base.version[4], 0};
    if (query[2] == 2 && query[3] == 0) return std::array<uint8_t, 4>{0, base.id, 0, 0};
  }
  // Readiness of the second controller only: reply byte 0 is 0 when it is ready and 1 when it is
  // not.
  if (query[1] == kUsbPdReadyQuery && query[2] == 4 && query[3] == 5 && config.usbPd[1].present) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(config.usbPd[1].ready ? 0 : 1), 0, 0, 0};
  }
  if (query[1] == kUsbPdQuery && (query[3] == 0 || query[3] == kUsbPdController1) &&
      (query[2] == 0 || query[2] == 3 || query[2] == 5)) {
    const UsbPdController& controller = config.usbPd[query[3] == 0 ? 0 : 1];
    if (!controller.present) return std::nullopt;
    std::array<uint8_t, 4> reply{};
    // Three value bytes starting at byte query[2] go into reply bytes 1 to 3. For example,
    // query[2] = 3 takes value bytes 3, 4 and 5, lowest first.
    for (size_t i = 0; i < 3; ++i) reply[1 + i] = static_cast<uint8_t>(controller.value >> (8 * (query[2] + i)));
    return reply;
  }
  return std::nullopt;
}

void EcQueryFunction(SimulatedBios::State& state, MiscPacket& packet) {
  // The four query bytes are request bytes 8 to 11, and the reply overwrites them, so both lengths
  // must reach 12.
  if (!packet.Fits(12, 12)) return packet.SetStatus(kStatusBadRequest);
  const std::array<uint8_t, 4> query{packet.U8(8), packet.U8(9), packet.U8(10), packet.U8(11)};
  const std::optional<std::array<uint8_t, 4>> reply = EcQuery(state.config, query);
  if (!reply) return packet.SetStatus(kStatusFailed);
  packet.PutBytes(8, *reply);
  packet.SetStatus(0);
}

// Request [8] battery index; reply [8] flags (bit 0 present), [10] four version words.
void BatteryFirmware(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(10, 18)) return packet.SetStatus(kStatusBadRequest);
  const uint16_t index = packet.U16(8);
  // An index past the list fails. An absent battery still succeeds, with flags 0 and four 0xFFFF
  // words.
  if (index >= state.config.batteries.size()) return packet.SetStatus(kStatusFailed);
  const Battery& battery = state.config.batteries[index];
  packet.ClearReply();
  packet.Put16(8, battery.present ? 1 : 0);
  packet.PutWords(10, battery.present ? battery.version : VersionWords{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  packet.SetStatus(0);
}

// Reply [8] four version words of the engine of `kind`.
BiosFunction EngineVersion(EngineKind kind) {
  // Returns a closure, so one body serves both the ME and TXE functions. It fails when the
  // configured engine is of the other kind or none.
  return [kind](SimulatedBios::State& state, MiscPacket& packet) {
    if (!packet.Fits(kPacketHeader, 16)) return packet.SetStatus(kStatusBadRequest);
    if (state.config.me.kind != kind) return packet.SetStatus(kStatusFailed);
    packet.ClearReply();
    packet.PutWords(8, state.config.me.version);
    packet.SetStatus(0);
  };
}

void EngineSku(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketHeader, 12)) return packet.SetStatus(kStatusBadRequest);
  // Any engine kind except None answers the SKU.
  if (state.config.me.kind == EngineKind::None) return packet.SetStatus(kStatusFailed);
  packet.ClearReply();
  packet.Put16(8, state.config.me.sku);
  packet.SetStatus(0);
}

}  // namespace

// Shared with BIOS information at offset 48: five serial characters, then the low 24 bits of the
// number little-endian. Bytes falling outside the reply are dropped.
void PutSerial(MiscPacket& packet, size_t offset, const BiosIdentity& identity) {
  packet.PutText(offset, identity.serialCharacters, 5);
  for (size_t i = 0; i < 3; ++i) packet.Put8(offset + 5 + i, static_cast<uint8_t>(identity.serialNumber >> (8 * i)));
}

// Binds each identity function code to its handler; EngineVersion is bound twice, once per engine
// kind.
void RegisterIdentityFunctions(const RegisterFunction& add) {
  add(kMF011F, BiosInformation);
  add(kMF020F, EcVersion);
  add(kMF021B, ReadEcByte);
  add(kMF021E, EcQueryFunction);
  add(kMF0248, BatteryFirmware);
  add(kMF02B0, EngineVersion(EngineKind::Me));
  add(kMF02E1, EngineVersion(EngineKind::Txe));
  add(kMF02B3, EngineSku);
}

}  // namespace simulator::bios
