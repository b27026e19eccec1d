// What the BIOS reports about a capsule once all its chunks are in: on an interface without
// typed uploads MF1302 (BIOS) or MF1305 (LPC EC); otherwise MF1307, the supported flag bits by
// MF1309 and the image information of each firmware in the capsule by MF1308.
#include <string_view>
#include <vector>

#include "base/format.h"
#include "misccommon/misc_common.h"
#include "reply_fields.h"
#include "romwright/core/log.h"
#include "romwright/update/bios_answer.h"
#include "romwright/update/secure_updater.h"

namespace romwright {

using namespace reply_fields;

namespace {

// MF1308 sub-functions.
constexpr uint16_t kImageBios = 0;
constexpr uint16_t kImageMe = 1;
constexpr uint16_t kImageBattery = 2;
constexpr uint16_t kImageLpcEc = 3;
constexpr uint16_t kImageBaseEc = 4;
constexpr uint16_t kImageEspiEc = 5;
constexpr uint16_t kImageUsbPd = 6;

// MF1309 sub-function.
constexpr uint32_t kGetSupportedInformation = 0;

// MF1305 flag word: bits 0 and 1 are the BIOS's refusal of the EC capsule; the others have no
// meaning this program knows.
constexpr uint16_t kEcRefusedBits = 0x0003;

}  // namespace

UpdaterStatus CSecureUpdater::RecordResult(CheckResultType type, std::span<const uint8_t> result) {
  return RecordCheckResult(type, result, checkResults_, log_) ? UpdaterStatus::Done
                                                              : UpdaterStatus::UnknownCheckResult;
}

UpdaterStatus CSecureUpdater::QueryImageInformation(uint16_t subFunction, uint16_t index, std::u16string_view component,
                                                   std::vector<uint8_t>& reply) {
  uint8_t status = 0;
  const uint32_t result = channel_.MF1308(subFunction, index, status, reply);
  log_.LogDetail(u"  MF1308 for %s: Err=0x%X", component, ErrValue(result, status));
  return StatusFromBiosAnswer(result, status, capsuleType());
}

UpdaterStatus CSecureUpdater::CheckLegacyCapsule() {
  switch (capsuleType()) {
    case CapsuleType::Bios:
      return CheckLegacyBios();
    case CapsuleType::LpcEc:
      return CheckLegacyLpcEc();
    default:
      return UpdaterStatus::UnsupportedCapsule;
  }
}

UpdaterStatus CSecureUpdater::CheckLegacyBios() {
  // These interfaces cannot be asked which flag bits they know; they grew with the minor version.
  const uint16_t minor = interface_.minor;
  uint32_t updateMask = minor >= 1 ? 0x3F : 0x1F;
  if (minor >= 3) updateMask |= 0x100;
  if (minor >= 6) updateMask |= 0x200;
  uint32_t migrationMask = minor >= 1 ? 0x0F : 0x07;
  if (minor >= 4) migrationMask |= 0x30;
  if (minor >= 7) migrationMask |= 0x40;
  SetSupportedMask(0, updateMask);
  SetSupportedMask(1, migrationMask);

  uint8_t status = 0;
  std::vector<uint8_t> reply;
  const uint32_t result = channel_.MF1302(status, reply);
  log_.LogDetail(u"  MF1302: Err=0x%X", ErrValue(result, status));
  if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  if (status == 2) return UpdaterStatus::UploadFailed;
  if (status != 0) return UpdaterStatus::BiosError;

  // MF1302 reply: [64] capsule BIOS id, [80] build, [83] version bytes, [87] M number, [96] result.
  identity_.imageBiosId = BytesAt<16>(reply, 64);
  identity_.imageBios = BiosVersionAt(reply, 83, 87, 80);
  identity_.imageSver = capsuleMiscTableSver_;
  log_.LogDetail(u" Capsule BIOS id=%s, ver=%s, sver=0x%X", FormatBiosId(identity_.imageBiosId),
                 FormatBiosVersion(identity_.imageBios), identity_.imageSver);
  const auto checkResult = BytesAt<32>(reply, 96);
  LogBiosCheckResult(log_, checkResult);
  return RecordResult(CheckResultType::Bios, checkResult);
}

UpdaterStatus CSecureUpdater::CheckLegacyLpcEc() {
  uint8_t status = 0;
  std::vector<uint8_t> reply;
  const uint32_t result = channel_.MF1305(status, reply);
  log_.LogDetail(u"  MF1305: Err=0x%X", ErrValue(result, status));
  if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  if (status == 6) return UpdaterStatus::UploadFailed;
  if (status == 1) return UpdaterStatus::CallFailed;
  if (status != 0) return UpdaterStatus::BiosError;

  // MF1305 reply: [8] current EC id, [9] version bytes, [13] M number, [14] flag word,
  // [16] capsule EC id, [17] version bytes, [21] M number. The BIOS's view of the current EC
  // replaces the one read at start-up.
  identity_.lpcEcId = U8At(reply, 8);
  identity_.lpcEc = EcVersionAt(reply, 9, 13);
  imageEcId_ = U8At(reply, 16);
  imageEc_ = EcVersionAt(reply, 17, 21);
  const uint16_t flagWord = U16At(reply, 14);
  if ((flagWord & kEcRefusedBits) != 0) return UpdaterStatus::EcFlagsRefused;
  if ((flagWord & ~kEcRefusedBits) != 0) return UpdaterStatus::CallFailed;
  return UpdaterStatus::Done;
}

UpdaterStatus CSecureUpdater::CheckSupportedCapsule() {
  uint8_t status = 0;
  const uint32_t result = channel_.MF1307(status);
  log_.LogDetail(u"  MF1307: Err=0x%X", ErrValue(result, status));
  if (const UpdaterStatus mapped = StatusFromBiosAnswer(result, status, capsuleType());
      mapped != UpdaterStatus::Done) {
    return mapped;
  }
  if (const UpdaterStatus masks = QuerySupportedMasks(); masks != UpdaterStatus::Done) return masks;
  return ReadImageInformation();
}

bool CSecureUpdater::QuerySupportedMask(uint32_t category) {
  uint8_t status = 0;
  uint32_t supported = 0;
  const uint32_t result = channel_.MF1309(kGetSupportedInformation, category, 0, status, supported);
  const bool answered = result == MiscCommon::MISC_SUCCESS && status == 0;
  if (!answered) supported = 0;
  log_.LogDetail(u"  MF1309 Get Supported Info for 0x%X: Err=0x%X, Supported=0x%X", category,
                 ErrValue(result, status), supported);
  SetSupportedMask(category, supported);
  return answered;
}

UpdaterStatus CSecureUpdater::QuerySupportedMasks() {
  // The BIOS and migration categories must answer; the later ones only lose their own bits.
  if (!QuerySupportedMask(0) || !QuerySupportedMask(1)) return UpdaterStatus::CallFailed;
  const bool espiEcResettable = IsResettable(CapsuleType::EspiEc);
  if (interface_.AtLeast(5)) {
    QuerySupportedMask(3);
    if (!espiEcResettable) QuerySupportedMask(4);
  }
  if (interface_.AtLeast(6)) {
    if (espiEcResettable) QuerySupportedMask(4);
    if ((identity_.usbPd0Supported != 0 && IsResettable(CapsuleType::UsbPd0)) ||
        (identity_.usbPd1Supported != 0 && IsResettable(CapsuleType::UsbPd1))) {
      QuerySupportedMask(5);
    }
  }
  return UpdaterStatus::Done;
}

UpdaterStatus CSecureUpdater::ReadImageInformation() {
  switch (capsuleType()) {
    case CapsuleType::Bios:
      return ReadImageBios();
    case CapsuleType::BiosWithMe:
      if (const UpdaterStatus bios = ReadImageBios(); bios != UpdaterStatus::Done) return bios;
      return ReadImageMe();
    case CapsuleType::Battery:
      for (uint16_t index = 0; index < 32; ++index) {
        if ((batteryMask_ & (1u << index)) == 0) continue;
        if (const UpdaterStatus battery = ReadImageBattery(index); battery != UpdaterStatus::Done) return battery;
      }
      return UpdaterStatus::Done;
    case CapsuleType::LpcEc:
    case CapsuleType::BaseEc:
    case CapsuleType::EspiEc:
      return ReadImageEc(capsuleType());
    case CapsuleType::UsbPd0:
      return ReadImageUsbPd(0);
    case CapsuleType::UsbPd1:
      return ReadImageUsbPd(1);
    default:
      return UpdaterStatus::UnsupportedCapsule;
  }
}

UpdaterStatus CSecureUpdater::ReadImageBios() {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(kImageBios, 0, u"BIOS", reply); status != UpdaterStatus::Done) {
    return status;
  }
  // [8] BIOS id, [32] version bytes, [36] M number, [40] build, [42] sVer, [48] result.
  identity_.imageBiosId = BytesAt<16>(reply, 8);
  identity_.imageBios = BiosVersionAt(reply, 32, 36, 40);
  identity_.imageSver = U16At(reply, 42);
  log_.LogDetail(u" Image BIOS id=%s, ver=%s, sver=0x%X", FormatBiosId(identity_.imageBiosId),
                 FormatBiosVersion(identity_.imageBios), identity_.imageSver);
  const auto checkResult = BytesAt<32>(reply, 48);
  LogBiosCheckResult(log_, checkResult);
  return RecordResult(CheckResultType::Bios, checkResult);
}

UpdaterStatus CSecureUpdater::ReadImageMe() {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(kImageMe, 0, u"ME", reply); status != UpdaterStatus::Done) {
    return status;
  }
  // [8] four version words, [20] SKU, [24] result.
  identity_.imageMe = {U16At(reply, 8), U16At(reply, 10), U16At(reply, 12), U16At(reply, 14)};
  identity_.imageMeSku = U16At(reply, 20);
  log_.LogDetail(u" Image ME ver=%s, sku=%s", FormatMeVersion(identity_.imageMe), FormatMeSku(identity_.imageMeSku));
  log_.LogDetail(u" CheckResult=0x%X", U32At(reply, 24));
  return RecordResult(CheckResultType::Me, BytesAt<4>(reply, 24));
}

UpdaterStatus CSecureUpdater::ReadImageBattery(uint16_t index) {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(kImageBattery, index, base::Format(u"BATTERY(0x%x)", index), reply); status != UpdaterStatus::Done) {
    return status;
  }
  // [8] target index, [10] four version words, [22] result.
  const uint16_t target = U16At(reply, 8);
  const BatteryVersion version = {U16At(reply, 10), U16At(reply, 12), U16At(reply, 14), U16At(reply, 16)};
  log_.LogDetail(u" Image Battery ver=%s, wTarget=%d", FormatBatteryVersion(version), target);
  if (target > 1) {
    log_.LogDetail(u"Battery TargetId out of range\n");
    return UpdaterStatus::BatteryNotAllowed;
  }
  identity_.imageBattery[target] = version;
  log_.LogDetail(u" CheckResult=0x%X", U32At(reply, 22));
  return RecordResult(CheckResultType::Battery, BytesAt<4>(reply, 22));
}

UpdaterStatus CSecureUpdater::ReadImageEc(CapsuleType type) {
  const bool espi = type == CapsuleType::EspiEc;
  const uint16_t subFunction = espi ? kImageEspiEc : type == CapsuleType::BaseEc ? kImageBaseEc : kImageLpcEc;
  const std::u16string_view component = espi ? u"ESPI EC" : type == CapsuleType::BaseEc ? u"Base EC" : u"LPC EC";
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(subFunction, 0, component, reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  // [8] EC id, [9] version bytes, [13] M number, [16] result.
  imageEcId_ = U8At(reply, 8);
  imageEc_ = EcVersionAt(reply, 9, 13);
  log_.LogDetail(u" Image %s ver=%s, bEcId=0x%02X", espi ? u"ESPI EC" : u"EC", FormatEcVersion(imageEc_), imageEcId_);
  log_.LogDetail(u" CheckResult=0x%X", U32At(reply, 16));
  return RecordResult(espi ? CheckResultType::EspiEc : CheckResultType::Ec, BytesAt<4>(reply, 16));
}

UpdaterStatus CSecureUpdater::ReadImageUsbPd(uint16_t index) {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(kImageUsbPd, index, base::Format(u"USBPD#%d", index), reply); status != UpdaterStatus::Done) {
    return status;
  }
  // [8] USB-PD value, [72] result.
  const uint64_t value = U64At(reply, 8);
  identity_.imageUsbPd[index] = value;
  log_.LogDetail(u" Image USBPD#%d ver=%s, Model=%s, ModelId=%s", index, FormatUsbPdVersion(value),
                 FormatUsbPdModel(value), FormatUsbPdModelId(value));
  log_.LogDetail(u" CheckResult=0x%X", U32At(reply, 72));
  return RecordResult(CheckResultType::UsbPd, BytesAt<4>(reply, 72));
}

}  // namespace romwright
