// What the BIOS reports about an uploaded capsule: the legacy checks (MF1302, MF1305), the capsule
// check (MF1307) and the image information (MF1308).
#include <algorithm>

#include "bios_state.h"

namespace simulator::bios {
namespace {

constexpr size_t kCheckRequest = 12;

// [offset] EC id, [offset + 1] major, minor, level, suffix, M number.
void PutEc(MiscPacket& packet, size_t offset, uint8_t id, const VersionBytes& version) {
  packet.Put8(offset, id);
  packet.PutBytes(offset + 1, version);
}

// The current BIOS: [8] id, [24] build, [27] version bytes and M number, [32] serial, [40] model.
void PutCurrentBios(MiscPacket& packet, const BiosIdentity& identity) {
  packet.PutText(8, identity.biosId, 16);
  packet.Put16(24, identity.build);
  packet.PutBytes(27, identity.version);
  PutSerial(packet, 32, identity);
  packet.PutText(40, identity.model, 20);
}

// MF1302: the current BIOS, [64] capsule id, [80] build, [83] version bytes and M number, [96]
// the 32-byte check result.
void LegacyBiosCheck(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kCheckRequest, 128)) return packet.SetStatus(kStatusBadRequest);
  const CapsuleContent* capsule = state.Capsule(0);
  if (capsule == nullptr || !capsule->recognised()) return packet.SetStatus(kStatusBadRequest);
  const BiosImage& image = *capsule->bios;
  packet.ClearReply();
  PutCurrentBios(packet, state.config.identity);
  packet.PutBytes(64, image.biosIdBytes);
  packet.Put16(80, image.build);
  packet.PutBytes(83, image.version);
  packet.PutBytes(96, state.config.checkResults.bios);
  packet.SetStatus(0);
}

// MF1305: [8] current LPC EC, [14] flag word, [16] capsule EC.
void LegacyEcCheck(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kCheckRequest, 22)) return packet.SetStatus(kStatusBadRequest);
  const EmbeddedController& ec = state.config.ec;
  if (!ec.present || ec.IsEspi()) return packet.SetStatus(kStatusFailed);
  const CapsuleContent* capsule = state.Capsule(1);
  if (capsule == nullptr || !capsule->recognised()) return packet.SetStatus(kStatusNoEcCapsule);
  packet.ClearReply();
  PutEc(packet, 8, ec.id, ec.version);
  packet.Put16(14, state.config.ecFlagWord);
  PutEc(packet, 16, capsule->ec->id, capsule->ec->version);
  packet.SetStatus(0);
}

// MF1307: the capsule of the latest upload must be what its flag says.
void CheckCapsule(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kCheckRequest, kPacketHeader)) return packet.SetStatus(kStatusBadRequest);
  const CapsuleContent* capsule = state.lastUploadFlag ? state.Capsule(*state.lastUploadFlag) : nullptr;
  packet.SetStatus(capsule != nullptr && capsule->recognised() ? 0 : kStatusUnknownCapsule);
}

struct SubFunction {
  std::vector<uint16_t> uploadFlags;  // where its capsule may be
  uint16_t interfaceMinor;            // the generation that has it
  size_t replyLength;
};

const SubFunction* FindSubFunction(uint16_t sub) {
  static const SubFunction kSubFunctions[] = {
      {{2, 3}, 4, 80},  // 0 BIOS
      {{3}, 4, 28},     // 1 ME
      {{4}, 5, 26},     // 2 battery
      {{5}, 5, 20},     // 3 LPC EC
      {{6}, 5, 20},     // 4 base EC
      {{7}, 6, 20},     // 5 eSPI EC
      {{8}, 6, 76},     // 6 USB-PD
  };
  return sub < std::size(kSubFunctions) ? &kSubFunctions[sub] : nullptr;
}

// The recognised capsule of a sub-function: the latest upload when it is one of its flags, else
// the first of its flags that holds one.
const CapsuleContent* SubFunctionCapsule(SimulatedBios::State& state, const SubFunction& sub) {
  std::vector<uint16_t> order = sub.uploadFlags;
  if (state.lastUploadFlag) {
    const auto latest = std::find(order.begin(), order.end(), *state.lastUploadFlag);
    if (latest != order.end()) std::rotate(order.begin(), latest, latest + 1);
  }
  for (uint16_t flag : order) {
    const CapsuleContent* capsule = state.Capsule(flag);
    if (capsule != nullptr && capsule->recognised()) return capsule;
  }
  return nullptr;
}

// Replies of MF1308 by sub-function; false when the capsule lacks what was asked for.
bool PutImageInformation(uint16_t sub, uint16_t index, const BiosConfig& config, const CapsuleContent& capsule,
                         MiscPacket& packet) {
  const CheckResults& results = config.checkResults;
  switch (sub) {
    case 0: {  // [8] id, [32] version bytes, [36] M number, [40] build, [42] sVer, [48] result
      const BiosImage& image = *capsule.bios;
      packet.PutBytes(8, image.biosIdBytes);
      packet.PutBytes(32, image.version);
      packet.Put16(40, image.build);
      packet.Put16(42, image.sVer);
      packet.PutBytes(48, results.bios);
      return true;
    }
    case 1:  // [8] engine version words, [20] SKU, [24] result
      packet.PutWords(8, config.me.capsuleVersion);
      packet.Put16(20, config.me.capsuleSku);
      packet.Put32(24, results.me);
      return true;
    case 2: {  // [8] target, [10] version words, [22] result
      const auto record = std::find_if(capsule.batteries.begin(), capsule.batteries.end(),
                                       [&](const BatteryImageRecord& r) { return r.target == index; });
      if (record == capsule.batteries.end()) return false;
      packet.Put16(8, static_cast<uint16_t>(record->target));
      packet.PutWords(10, record->version);
      packet.Put32(22, results.battery);
      return true;
    }
    case 3:
    case 4:
    case 5:  // [8] EC id and version bytes, [16] result
      PutEc(packet, 8, capsule.ec->id, capsule.ec->version);
      packet.Put32(16, sub == 5 ? results.espiEc : results.ec);
      return true;
    default:  // 6: [8] USB-PD value, [72] result
      packet.Put64(8, capsule.usbPd->value);
      packet.Put32(72, results.usbPd);
      return true;
  }
}

// MF1308: request [8] sub-function, [10] index.
void ImageInformation(SimulatedBios::State& state, MiscPacket& packet) {
  const uint16_t subNumber = packet.U16(8);
  const SubFunction* sub = FindSubFunction(subNumber);
  if (!packet.Fits(kCheckRequest, kPacketHeader) || sub == nullptr ||
      !state.config.updateInterface.AtLeast(sub->interfaceMinor) || !packet.Fits(kCheckRequest, sub->replyLength)) {
    return packet.SetStatus(kStatusBadRequest);
  }
  const uint16_t index = packet.U16(10);
  const CapsuleContent* capsule = SubFunctionCapsule(state, *sub);
  if (capsule == nullptr) return packet.SetStatus(kStatusUnknownCapsule);
  packet.ClearReply();
  packet.SetStatus(PutImageInformation(subNumber, index, state.config, *capsule, packet) ? 0 : kStatusUnknownCapsule);
}

}  // namespace

void RegisterCheckFunctions(const RegisterFunction& add) {
  add(kMF1302, OnlyWhen(HasLegacyBiosFunctions, LegacyBiosCheck));
  add(kMF1305, OnlyWhen(HasLegacyEcFunctions, LegacyEcCheck));
  add(kMF1307, OnlyWhen(HasCapsuleFunctions, CheckCapsule));
  add(kMF1308, OnlyWhen(HasCapsuleFunctions, ImageInformation));
}

}  // namespace simulator::bios
