#include "romwright/identity/read_firmware_identity.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_reader.h"
#include "romwright/model/me_sku_table.h"

namespace romwright {
namespace {

using MiscCommon::CMiscCommon;
using MiscCommon::MISC_SUCCESS;

constexpr uint8_t kEcBusAddress = 0x00;
constexpr uint8_t kEcIdAddress = 0xF8;
constexpr uint8_t kLastLpcBus = 5;
constexpr uint8_t kFirstUsbPd1EcId = 0x99;
constexpr uint16_t kBiosInformationEntry = 20;

// Copies `target.size()` bytes from `source` at `offset` when they are all there.
template <size_t N>
void CopyAt(std::span<const uint8_t> source, size_t offset, std::array<uint8_t, N>& target) {
  if (offset > source.size() || source.size() - offset < N) return;
  std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), N, target.begin());
}

uint8_t ByteAt(std::span<const uint8_t> source, size_t offset) { return offset < source.size() ? source[offset] : 0; }

void TakeVersionBytes(std::span<const uint8_t> bytes, BiosVersionRecord& version) {
  version.major = ByteAt(bytes, 0);
  version.minor = ByteAt(bytes, 1);
  version.level = ByteAt(bytes, 2);
  version.suffix = ByteAt(bytes, 3);
  version.mNumber = ByteAt(bytes, 4);
}

EcVersionRecord EcVersionFromBytes(std::span<const uint8_t> bytes) {
  return {ByteAt(bytes, 0), ByteAt(bytes, 1), ByteAt(bytes, 2), ByteAt(bytes, 3), ByteAt(bytes, 4)};
}

bool ReadHeaderField(CMiscCommon& channel, uint32_t type, std::span<uint8_t> field) {
  uint32_t length = static_cast<uint32_t>(field.size());
  return channel.GetModelNumber(type, field, &length) == MISC_SUCCESS;
}

// The misc table when the BIOS information call is not answered.
void ReadBiosFromMiscTable(CMiscCommon& channel, FirmwareIdentity& identity) {
  ReadHeaderField(channel, 0, identity.currentBiosId);
  std::array<uint8_t, 5> versionBytes{};
  if (ReadHeaderField(channel, 3, versionBytes)) {
    TakeVersionBytes(versionBytes, identity.currentBios);
    std::array<uint8_t, 32> entry{};
    uint32_t length = static_cast<uint32_t>(entry.size());
    const bool entryRead = channel.GetMiscTableData(kBiosInformationEntry, entry, &length) == MISC_SUCCESS &&
                           length >= entry.size();
    identity.currentBios.build = entryRead ? base::ReadU16At(entry, 4).value_or(0) : 0;
    identity.currentSver = entryRead && entry[3] >= 2 ? base::ReadU16At(entry, 6).value_or(0) : 0;
  }
  ReadHeaderField(channel, 2, identity.serial);
  ReadHeaderField(channel, 1, identity.model);
}

void ReadBios(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  uint8_t status = 0;
  std::vector<uint8_t> reply;
  const uint32_t result = channel.MF011F(status, reply);
  log.LogDetail(u"  MF011F: Driver Error=0x%X, Bios Error=0x%X", result, status);
  if (result != MISC_SUCCESS || status != 0) {
    log.LogDetail(u"  MF011F fail, getting data from misc table instead.");
    ReadBiosFromMiscTable(channel, identity);
    return;
  }
  const std::span<const uint8_t> bytes(reply);
  CopyAt(bytes, 8, identity.currentBiosId);
  if (bytes.size() >= 37) TakeVersionBytes(bytes.subspan(32, 5), identity.currentBios);
  identity.currentBios.build = base::ReadU16At(bytes, 40).value_or(0);
  identity.currentSver = base::ReadU16At(bytes, 42).value_or(0);
  CopyAt(bytes, 48, identity.serial);
  CopyAt(bytes, 56, identity.model);
}

bool ReadEcByte(CMiscCommon& channel, uint8_t address, uint8_t& value) {
  uint8_t status = 0;
  return channel.MF021B(address, status, value) == MISC_SUCCESS && status == 0;
}

// An EC command answered with status 0 and a zero first reply byte.
bool EcCommand(CMiscCommon& channel, const std::array<uint8_t, 4>& request, std::array<uint8_t, 4>& reply) {
  uint8_t status = 0;
  return channel.MF021E(request, status, reply) == MISC_SUCCESS && status == 0 && reply[0] == 0;
}

void ReadEc(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  uint8_t bus = 0;
  if (!ReadEcByte(channel, kEcBusAddress, bus)) return;
  const bool lpc = bus <= kLastLpcBus;
  identity.ecBus = lpc ? EcBus::Lpc : EcBus::Espi;
  EcVersionRecord& version = lpc ? identity.lpcEc : identity.espiEc;
  uint8_t& id = lpc ? identity.lpcEcId : identity.espiEcId;
  uint8_t status = 0;
  std::array<uint8_t, 5> versionBytes{};
  if (channel.MF020F(status, versionBytes) == MISC_SUCCESS && status == 0) version = EcVersionFromBytes(versionBytes);
  ReadEcByte(channel, kEcIdAddress, id);
  if (lpc) {
    log.LogInfo(u"LPC EC ver=%s, id=%s", identity.LpcEcVersionText(), identity.LpcEcIdText());
  } else {
    log.LogInfo(u"ESPI EC ver=%s, id=%s", identity.EspiEcVersionText(), identity.EspiEcIdText());
  }
}

using MeVersionCall = uint32_t (CMiscCommon::*)(uint8_t&, std::array<uint16_t, 4>&);

bool ReadMeVersion(CMiscCommon& channel, MeVersionCall call, MeVersionRecord& version) {
  uint8_t status = 0;
  std::array<uint16_t, 4> words{};
  if ((channel.*call)(status, words) != MISC_SUCCESS || status != 0) return false;
  version = {words[0], words[1], words[2], words[3]};
  return true;
}

uint16_t MeSkuOf(CMiscCommon& channel) {
  BiosId biosId{};
  if (ReadHeaderField(channel, 0, biosId)) {
    if (const auto sku = LookUpMeSku(FormatBiosId(biosId))) return *sku;
  }
  uint8_t status = 0;
  std::array<uint16_t, 2> words{};
  if (channel.MF02B3(status, words) == MISC_SUCCESS && status == 0) return words[0];
  return kUnknownMeSku;
}

void ReadMe(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  if (ReadMeVersion(channel, &CMiscCommon::MF02B0, identity.currentMe)) {
    identity.meKind = MeKind::Me;
    identity.currentMeSku = MeSkuOf(channel);
  } else {
    identity.meKind = MeKind::Txe;
    ReadMeVersion(channel, &CMiscCommon::MF02E1, identity.currentMe);
    identity.currentMeSku = 2;
  }
  log.LogInfo(u"%s ver=%s, sku=%s", identity.meKind == MeKind::Txe ? u"TXE" : u"ME", identity.CurrentMeVersionText(),
              identity.CurrentMeSkuText());
}

void ReadBatteries(CMiscCommon& channel, FirmwareIdentity& identity) {
  for (uint16_t index = 0; index < identity.battery.size(); ++index) {
    uint8_t status = 0;
    std::array<uint16_t, 5> words{};
    const bool present = channel.MF0248(index, status, words) == MISC_SUCCESS && status == 0 && (words[0] & 1) != 0;
    identity.battery[index] = present ? BatteryVersion{words[1], words[2], words[3], words[4]} : kAbsentBattery;
  }
}

void ReadBaseEc(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  std::array<uint8_t, 4> levels{}, suffix{}, id{};
  if (EcCommand(channel, {0xC0, 0xC4, 0, 0}, levels) && EcCommand(channel, {0xC0, 0xC4, 0, 1}, suffix) &&
      EcCommand(channel, {0xC0, 0xC4, 2, 0}, id)) {
    identity.baseEc = {levels[1], levels[2], levels[3], suffix[1], suffix[2]};
    identity.baseEcId = id[1];
    identity.baseEcSupported = 1;
    log.LogInfo(u"Base EC ver=%s, id=%s", FormatEcVersion(identity.baseEc), FormatEcId(identity.baseEcId));
  } else {
    log.LogInfo(u"Base EC update is not supported");
  }
}

// The controller's 64-bit value, or nothing when it does not answer.
std::optional<uint64_t> ReadUsbPdValue(CMiscCommon& channel, uint32_t controller) {
  if (controller > 1) return std::nullopt;
  std::array<uint8_t, 4> reply{};
  if (controller == 1) {
    uint8_t ecId = 0;
    if (!ReadEcByte(channel, kEcIdAddress, ecId) || ecId < kFirstUsbPd1EcId) return std::nullopt;
    if (!EcCommand(channel, {0xC0, 0xBD, 4, 5}, reply)) return std::nullopt;
  }
  std::array<uint8_t, 8> bytes{};
  for (const uint8_t k : std::array<uint8_t, 3>{0, 3, 5}) {
    if (!EcCommand(channel, {0xC0, 0xDE, k, static_cast<uint8_t>(controller == 1 ? 0x10 : 0)}, reply)) {
      return std::nullopt;
    }
    std::copy_n(reply.begin() + 1, 3, bytes.begin() + k);
  }
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

void ReadUsbPd(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  for (uint32_t controller = 0; controller < identity.usbPd.size(); ++controller) {
    const std::optional<uint64_t> value = ReadUsbPdValue(channel, controller);
    identity.usbPd[controller] = value.value_or(0);
    (controller == 0 ? identity.usbPd0Supported : identity.usbPd1Supported) = value ? 1 : 0;
    if (!value) {
      log.LogInfo(u"USBPD#%d update is not supported", controller);
    } else {
      log.LogInfo(u"USBPD#%d ver=%s, model=%s, model_id=%s", controller, FormatUsbPdVersion(*value),
                  FormatUsbPdModel(*value), FormatUsbPdModelId(*value));
    }
  }
}

}  // namespace

uint32_t ReadFirmwareIdentity(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  ReadBios(channel, log, identity);
  log.LogInfo(u"BIOS id=%s, ver=%s, sVer=0x%X, serial=%s, model=%s", identity.CurrentBiosIdText(),
              identity.CurrentBiosVersionText(), identity.currentSver, identity.SerialNumberText(),
              identity.ModelNumberText());
  ReadEc(channel, log, identity);
  ReadMe(channel, log, identity);
  ReadBatteries(channel, identity);
  ReadBaseEc(channel, log, identity);
  ReadUsbPd(channel, log, identity);
  return 0;
}

}  // namespace romwright
