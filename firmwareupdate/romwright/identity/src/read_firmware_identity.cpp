/*
 * Reads which firmware the machine runs now over a CMiscCommon channel in a fixed order: BIOS, EC,
 * ME or TXE, batteries, base EC, then the two USB PD controllers, logging each. A call counts as
 * answered only when the driver returns MISC_SUCCESS and the BIOS status byte is 0. Most failures
 * leave the field as it was or mark it absent or unsupported; only BIOS information falls back, to
 * the misc table header and its information entry. The public entry always returns 0, so failures
 * show only in the identity and the log.
 */
#include "romwright/identity/read_firmware_identity.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "firmware/image/misc_table.h"
#include "romwright/model/me_sku_table.h"

namespace romwright {
namespace {

using MiscCommon::CMiscCommon;
using MiscCommon::MISC_SUCCESS;

// EC bus values up to this one are taken as LPC, higher ones as eSPI.
constexpr uint8_t kLastLpcBus = 5;
// USB PD controller 1 is read only when the EC id is at least this value.
constexpr uint8_t kFirstUsbPd1EcId = 0x99;

// The version bytes of a BIOS, keeping the build the record already has.
void TakeVersionBytes(const MiscCommon::VersionBytes& bytes, BiosVersionRecord& version) {
  // The version bytes carry no build, so the record's existing build is passed back in.
  version = BiosVersionOf(bytes, version.build);
}

bool ReadHeaderField(CMiscCommon& channel, uint32_t type, std::span<uint8_t> field) {
  // The length starts at the field size; only the call's success is checked, not the length
  // returned.
  uint32_t length = static_cast<uint32_t>(field.size());
  return channel.GetModelNumber(type, field, &length) == MISC_SUCCESS;
}

// The misc table when the BIOS information call is not answered.
void ReadBiosFromMiscTable(CMiscCommon& channel, FirmwareIdentity& identity) {
  // The result is ignored; a failed read leaves currentBiosId as it was.
  ReadHeaderField(channel, MiscCommon::kModelNumberBiosId, identity.currentBiosId);
  std::array<uint8_t, 5> versionBytes{};
  if (ReadHeaderField(channel, MiscCommon::kModelNumberVersion, versionBytes)) {
    TakeVersionBytes({versionBytes[0], versionBytes[1], versionBytes[2], versionBytes[3], versionBytes[4]},
                     identity.currentBios);
    std::array<uint8_t, firmware::kBiosInformationEntryLength> entry{};
    uint32_t length = static_cast<uint32_t>(entry.size());
    // The entry counts only if the call succeeds and fills the whole entry; a shorter reply is
    // treated as unread.
    const bool entryRead =
        channel.GetMiscTableData(firmware::kBiosInformationEntryId, entry, &length) == MISC_SUCCESS &&
        length >= entry.size();
    const auto decoded = entryRead ? firmware::DecodeBiosInformationEntry(entry) : std::nullopt;
    // Build and sVer are written only when the version bytes were read; an entry without sVer (an
    // older revision) gives sVer 0.
    identity.currentBios.build = decoded ? decoded->build : 0;
    identity.currentSver = decoded ? decoded->sver.value_or(0) : 0;
  }
  ReadHeaderField(channel, MiscCommon::kModelNumberSerial, identity.serial);
  ReadHeaderField(channel, MiscCommon::kModelNumberModel, identity.model);
}

void ReadBios(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  uint8_t status = 0;
  MiscCommon::BiosInformationReply reply;
  // Both codes are logged before the check, so the log shows why a fallback happened.
  const uint32_t result = channel.MF011F(status, reply);
  log.LogDetail(u"  MF011F: Driver Error=0x%X, Bios Error=0x%X", result, status);
  // A driver error or a non-zero BIOS status both switch to the misc table, which also supplies
  // serial and model.
  if (result != MISC_SUCCESS || status != 0) {
    log.LogDetail(u"  MF011F fail, getting data from misc table instead.");
    ReadBiosFromMiscTable(channel, identity);
    return;
  }
  identity.currentBiosId = reply.biosId;
  identity.currentBios = BiosVersionOf(reply.version, reply.build);
  identity.currentSver = reply.sver;
  identity.serial = reply.serial;
  identity.model = reply.model;
}

bool ReadEcByte(CMiscCommon& channel, uint8_t address, uint8_t& value) {
  uint8_t status = 0;
  return channel.MF021B(address, status, value) == MISC_SUCCESS && status == 0;
}

// An EC command answered with status 0 and a zero first reply byte.
bool EcCommand(CMiscCommon& channel, const MiscCommon::EcCommandBytes& request, MiscCommon::EcCommandBytes& reply) {
  uint8_t status = 0;
  // The first reply byte must also be 0; data starts at reply[1].
  return channel.MF021E(request, status, reply) == MISC_SUCCESS && status == 0 && reply[0] == 0;
}

void ReadEc(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  uint8_t bus = 0;
  // If the bus byte cannot be read, ecBus is left as it was, no version is read and nothing is
  // logged.
  if (!ReadEcByte(channel, MiscCommon::kEcAddressBus, bus)) return;
  // For example, bus 3 selects LPC and bus 6 selects eSPI.
  const bool lpc = bus <= kLastLpcBus;
  identity.ecBus = lpc ? EcBus::Lpc : EcBus::Espi;
  // References pick one field set, so the reads below fill only LPC or only eSPI fields and leave
  // the other set untouched.
  EcVersionRecord& version = lpc ? identity.lpcEc : identity.espiEc;
  uint8_t& id = lpc ? identity.lpcEcId : identity.espiEcId;
  uint8_t status = 0;
  MiscCommon::VersionBytes versionBytes;
  // A failed version read keeps the old version; a failed id read below is ignored too.
  if (channel.MF020F(status, versionBytes) == MISC_SUCCESS && status == 0) version = EcVersionOf(versionBytes);
  ReadEcByte(channel, MiscCommon::kEcAddressEcId, id);
  if (lpc) {
    log.LogInfo(u"LPC EC ver=%s, id=%s", identity.LpcEcVersionText(), identity.LpcEcIdText());
  } else {
    log.LogInfo(u"ESPI EC ver=%s, id=%s", identity.EspiEcVersionText(), identity.EspiEcIdText());
  }
}

using MeVersionCall = uint32_t (CMiscCommon::*)(uint8_t&, MiscCommon::EngineVersionReply&);

bool ReadMeVersion(CMiscCommon& channel, MeVersionCall call, MeVersionRecord& version) {
  uint8_t status = 0;
  MiscCommon::EngineVersionReply reply;
  if ((channel.*call)(status, reply) != MISC_SUCCESS || status != 0) return false;
  version = {reply.major, reply.minor, reply.hotfix, reply.build};
  return true;
}

// The built-in table, looked up by the formatted BIOS id from the misc header, wins. MF02B3 is
// asked only if the id cannot be read or is not listed. If both fail, kUnknownMeSku is returned.
uint16_t MeSkuOf(CMiscCommon& channel) {
  BiosId biosId{};
  if (ReadHeaderField(channel, MiscCommon::kModelNumberBiosId, biosId)) {
    if (const auto sku = LookUpMeSku(FormatBiosId(biosId))) return *sku;
  }
  uint8_t status = 0;
  uint16_t sku = 0;
  if (channel.MF02B3(status, sku) == MISC_SUCCESS && status == 0) return sku;
  return kUnknownMeSku;
}

void ReadMe(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  // If MF02B0 fails the machine is taken as TXE; MF02E1's result is not checked, and the SKU is
  // set to 2 without asking.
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
  // One call per element of the battery array, using its index as the battery number.
  for (uint16_t index = 0; index < identity.battery.size(); ++index) {
    uint8_t status = 0;
    MiscCommon::BatteryReply reply;
    const bool present = channel.MF0248(index, status, reply) == MISC_SUCCESS && status == 0 && reply.Present();
    // Absent when the call fails, the status is non-zero, or the reply reports no battery.
    identity.battery[index] = present ? reply.version : kAbsentBattery;
  }
}

void ReadBaseEc(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  MiscCommon::EcCommandBytes levels{}, suffix{}, id{};
  // Short-circuits on the first failed command. The version comes from levels bytes 1 to 3 plus
  // suffix bytes 1 and 2, and the id from id[1]; on failure only the log line is written.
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
  // Only controllers 0 and 1 are known; any higher index is unsupported.
  if (controller > 1) return std::nullopt;
  MiscCommon::EcCommandBytes reply{};
  // Controller 1 needs a readable EC id of at least 0x99 and a successful preliminary command,
  // whose reply is then overwritten.
  if (controller == 1) {
    uint8_t ecId = 0;
    if (!ReadEcByte(channel, MiscCommon::kEcAddressEcId, ecId) || ecId < kFirstUsbPd1EcId) return std::nullopt;
    if (!EcCommand(channel, {0xC0, 0xBD, 4, 5}, reply)) return std::nullopt;
  }
  std::array<uint8_t, 8> bytes{};
  // Each read copies reply bytes 1 to 3 to offsets k to k + 2. The windows overlap, so the read at
  // 5 overwrites byte 5 from the read at 3, and all 8 bytes end up filled.
  for (const uint8_t k : std::array<uint8_t, 3>{0, 3, 5}) {
    // The fourth request byte selects the controller: 0x10 for controller 1, 0 for controller 0.
    if (!EcCommand(channel, {0xC0, 0xDE, k, static_cast<uint8_t>(controller == 1 ? 0x10 : 0)}, reply)) {
      return std::nullopt;
    }
    std::copy_n(reply.begin() + 1, 3, bytes.begin() + k);
  }
  uint64_t value = 0;
  // Little-endian: bytes F0 DE BC 9A 78 56 34 12 give 0x123456789ABCDEF0.
  for (size_t i = 0; i < bytes.size(); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

void ReadUsbPd(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  for (uint32_t controller = 0; controller < identity.usbPd.size(); ++controller) {
    const std::optional<uint64_t> value = ReadUsbPdValue(channel, controller);
    // Unsupported controllers get value 0 and a supported flag of 0.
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

EcVersionRecord EcVersionOf(const MiscCommon::VersionBytes& bytes) {
  return {bytes.major, bytes.minor, bytes.level, bytes.suffix, bytes.mNumber};
}

BiosVersionRecord BiosVersionOf(const MiscCommon::VersionBytes& bytes, uint16_t build) {
  return {bytes.major, bytes.minor, bytes.level, bytes.suffix, bytes.mNumber, build};
}

uint32_t ReadFirmwareIdentity(CMiscCommon& channel, CLog& log, FirmwareIdentity& identity) {
  ReadBios(channel, log, identity);
  // Logged after ReadBios, so it shows the fallback values when MF011F failed.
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
