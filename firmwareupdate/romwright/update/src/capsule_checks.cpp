// What the BIOS reports about a capsule once all its chunks are in: on an interface without
// typed uploads MF1302 (BIOS) or MF1305 (LPC EC); otherwise MF1307, the supported flag bits by
// MF1309 and the image information of each firmware in the capsule by MF1308.
#include <string_view>
#include <vector>

#include "base/format.h"
#include "misccommon/misc_common.h"
#include "misccommon/packets/update_packets.h"
#include "romwright/core/log.h"
#include "romwright/identity/read_firmware_identity.h"
#include "romwright/update/bios_answer.h"
#include "romwright/update/secure_updater.h"

namespace romwright {
namespace {

using MiscCommon::ImageInformation;

// The 16-bit sub-function number that MF1308 takes for each firmware kind.
constexpr uint16_t SubFunction(ImageInformation image) { return static_cast<uint16_t>(image); }

// The reply read through the sub-function's layout; all zero when the packet falls short of it.
template <typename Reply>
Reply ReadImageReply(std::optional<Reply> (*read)(std::span<const uint8_t>), const std::vector<uint8_t>& reply) {
  // The BIOS has already answered Done by now, so a short reply is not an error. Callers log and
  // store the zero fields, and a zero check result adds no entries.
  return read(reply).value_or(Reply{});
}

// MF1305 flag word: bits 0 and 1 are the BIOS's refusal of the EC capsule; the others have no
// meaning this program knows.
constexpr uint16_t kEcRefusedBits = 0x0003;

}  // namespace

// Entries accumulate in checkResults_ across calls, so a BIOS-with-ME capsule holds both BIOS and
// ME entries. An unknown bit still leaves its placeholder entry behind when UnknownCheckResult is
// returned.
UpdaterStatus CSecureUpdater::RecordResult(CheckResultType type, std::span<const uint8_t> result) {
  return RecordCheckResult(type, result, checkResults_, log_) ? UpdaterStatus::Done
                                                              : UpdaterStatus::UnknownCheckResult;
}

// The Err value is logged before the answer is mapped. The mapping uses the uploaded capsule's
// type, so 0xE3 and 0xE4 on BIOS with ME become BiosWithMeNotAllowed.
UpdaterStatus CSecureUpdater::QueryImageInformation(uint16_t subFunction, uint16_t index, std::u16string_view component,
                                                   std::vector<uint8_t>& reply) {
  uint8_t status = 0;
  const uint32_t result = channel_.MF1308(subFunction, index, status, reply);
  log_.LogDetail(u"  MF1308 for %s: Err=0x%X", component, ErrValue(result, status));
  return StatusFromBiosAnswer(result, status, capsuleType());
}

// Without typed uploads only BIOS and LPC EC capsules have a check call.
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
  // Traced: minor 0 gives update 0x1F and migration 0x07; minor 4 gives 0x13F and 0x3F; minor 7
  // gives 0x33F and 0x7F.
  uint32_t updateMask = minor >= 1 ? 0x3F : 0x1F;
  if (minor >= 3) updateMask |= 0x100;
  if (minor >= 6) updateMask |= 0x200;
  uint32_t migrationMask = minor >= 1 ? 0x0F : 0x07;
  if (minor >= 4) migrationMask |= 0x30;
  if (minor >= 7) migrationMask |= 0x40;
  // Categories 0 and 1 are the ones MF1309 fills on the typed interface. They are set before
  // MF1302, so they stand even when that call fails.
  SetSupportedMask(0, updateMask);
  SetSupportedMask(1, migrationMask);

  uint8_t status = 0;
  MiscCommon::CapsuleBiosReply reply;
  const uint32_t result = channel_.MF1302(status, reply);
  log_.LogDetail(u"  MF1302: Err=0x%X", ErrValue(result, status));
  // This call has its own status mapping rather than StatusFromBiosAnswer, so codes such as 0xE0
  // become BiosError here.
  if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  if (status == 2) return UpdaterStatus::UploadFailed;
  if (status != 0) return UpdaterStatus::BiosError;

  identity_.imageBiosId = reply.biosId;
  identity_.imageBios = BiosVersionOf(reply.version, reply.build);
  // The MF1302 reply has no sVer of its own, so the value read from the capsule's misc table is
  // used.
  identity_.imageSver = capsuleMiscTableSver_;
  log_.LogDetail(u" Capsule BIOS id=%s, ver=%s, sver=0x%X", FormatBiosId(identity_.imageBiosId),
                 FormatBiosVersion(identity_.imageBios), identity_.imageSver);
  LogBiosCheckResult(log_, reply.checkResult);
  return RecordResult(CheckResultType::Bios, reply.checkResult);
}

UpdaterStatus CSecureUpdater::CheckLegacyLpcEc() {
  uint8_t status = 0;
  MiscCommon::CapsuleEcReply reply;
  // Unlike MF1302, status 1 here counts as a failed call, and upload failure is status 6.
  const uint32_t result = channel_.MF1305(status, reply);
  log_.LogDetail(u"  MF1305: Err=0x%X", ErrValue(result, status));
  if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  if (status == 6) return UpdaterStatus::UploadFailed;
  if (status == 1) return UpdaterStatus::CallFailed;
  if (status != 0) return UpdaterStatus::BiosError;

  // The BIOS's view of the current EC replaces the one read at start-up.
  identity_.lpcEcId = reply.currentId;
  identity_.lpcEc = EcVersionOf(reply.current);
  imageEcId_ = reply.capsuleId;
  imageEc_ = EcVersionOf(reply.capsule);
  // Refusal bits win over unknown bits: 0x0005 gives EcFlagsRefused, 0x0004 gives CallFailed. This
  // path records no check results.
  if ((reply.flagWord & kEcRefusedBits) != 0) return UpdaterStatus::EcFlagsRefused;
  if ((reply.flagWord & ~kEcRefusedBits) != 0) return UpdaterStatus::CallFailed;
  return UpdaterStatus::Done;
}

UpdaterStatus CSecureUpdater::CheckSupportedCapsule() {
  uint8_t status = 0;
  const uint32_t result = channel_.MF1307(status);
  log_.LogDetail(u"  MF1307: Err=0x%X", ErrValue(result, status));
  // Only a Done answer goes on to the masks and the image information.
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
  const uint32_t result = channel_.MF1309(MiscCommon::kMf1309GetSupportedInformation, category, 0, status, supported);
  const bool answered = result == MiscCommon::MISC_SUCCESS && status == 0;
  // An unanswered category is stored and logged as zero instead of whatever the out parameter
  // held.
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
    // The USB PD category is asked only when some target is both supported and resettable. The
    // answers of categories 3 to 5 are ignored.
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
      // The ME is read only after the BIOS part returned Done, so an unknown BIOS check-result bit
      // also skips the ME.
      if (const UpdaterStatus bios = ReadImageBios(); bios != UpdaterStatus::Done) return bios;
      return ReadImageMe();
    case CapsuleType::Battery:
      // Set bits are read in ascending order up to bit 31, stopping at the first non-Done. Mask
      // 0x3 reads indices 0 and 1; mask 0 gives Done with no query at all.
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
  if (const UpdaterStatus status = QueryImageInformation(SubFunction(ImageInformation::Bios), 0, u"BIOS", reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  const auto image = ReadImageReply(MiscCommon::ReadImageBiosReply, reply);
  identity_.imageBiosId = image.biosId;
  identity_.imageBios = BiosVersionOf(image.version, image.build);
  // Unlike the legacy path, the sVer comes from the BIOS reply.
  identity_.imageSver = image.sver;
  log_.LogDetail(u" Image BIOS id=%s, ver=%s, sver=0x%X", FormatBiosId(identity_.imageBiosId),
                 FormatBiosVersion(identity_.imageBios), identity_.imageSver);
  LogBiosCheckResult(log_, image.checkResult);
  return RecordResult(CheckResultType::Bios, image.checkResult);
}

UpdaterStatus CSecureUpdater::ReadImageMe() {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(SubFunction(ImageInformation::Me), 0, u"ME", reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  const auto image = ReadImageReply(MiscCommon::ReadImageMeReply, reply);
  identity_.imageMe = {image.version.major, image.version.minor, image.version.hotfix, image.version.build};
  identity_.imageMeSku = image.sku;
  log_.LogDetail(u" Image ME ver=%s, sku=%s", FormatMeVersion(identity_.imageMe), FormatMeSku(identity_.imageMeSku));
  // For the ME only the combined check-result value is logged, not the grouped bytes of
  // LogBiosCheckResult.
  log_.LogDetail(u" CheckResult=0x%X", MiscCommon::CheckResultValue(image.checkResult));
  return RecordResult(CheckResultType::Me, image.checkResult);
}

UpdaterStatus CSecureUpdater::ReadImageBattery(uint16_t index) {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(SubFunction(ImageInformation::Battery), index,
                                                       base::Format(u"BATTERY(0x%x)", index), reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  const auto image = ReadImageReply(MiscCommon::ReadImageBatteryReply, reply);
  log_.LogDetail(u" Image Battery ver=%s, wTarget=%d", FormatBatteryVersion(image.version), image.target);
  // The target comes from the reply, not from the queried index. It is range-checked before it
  // selects an imageBattery entry, so an out-of-range one stores nothing.
  if (image.target > 1) {
    log_.LogDetail(u"Battery TargetId out of range\n");
    return UpdaterStatus::BatteryNotAllowed;
  }
  identity_.imageBattery[image.target] = image.version;
  log_.LogDetail(u" CheckResult=0x%X", MiscCommon::CheckResultValue(image.checkResult));
  return RecordResult(CheckResultType::Battery, image.checkResult);
}

UpdaterStatus CSecureUpdater::ReadImageEc(CapsuleType type) {
  const bool espi = type == CapsuleType::EspiEc;
  // Base EC and LPC EC have their own sub-functions but share the EC check-result type and the
  // plain EC log label; only the eSPI EC differs.
  const uint16_t subFunction = SubFunction(espi                         ? ImageInformation::EspiEc
                                           : type == CapsuleType::BaseEc ? ImageInformation::BaseEc
                                                                         : ImageInformation::LpcEc);
  const std::u16string_view component = espi ? u"ESPI EC" : type == CapsuleType::BaseEc ? u"Base EC" : u"LPC EC";
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(subFunction, 0, component, reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  const auto image = ReadImageReply(MiscCommon::ReadImageEcReply, reply);
  imageEcId_ = image.ecId;
  imageEc_ = EcVersionOf(image.version);
  log_.LogDetail(u" Image %s ver=%s, bEcId=0x%02X", espi ? u"ESPI EC" : u"EC", FormatEcVersion(imageEc_), imageEcId_);
  log_.LogDetail(u" CheckResult=0x%X", MiscCommon::CheckResultValue(image.checkResult));
  return RecordResult(espi ? CheckResultType::EspiEc : CheckResultType::Ec, image.checkResult);
}

UpdaterStatus CSecureUpdater::ReadImageUsbPd(uint16_t index) {
  std::vector<uint8_t> reply;
  if (const UpdaterStatus status = QueryImageInformation(SubFunction(ImageInformation::UsbPd), index,
                                                       base::Format(u"USBPD#%d", index), reply);
      status != UpdaterStatus::Done) {
    return status;
  }
  const auto image = ReadImageReply(MiscCommon::ReadImageUsbPdReply, reply);
  const uint64_t value = image.value;
  // The index is 0 or 1, from the capsule type in ReadImageInformation.
  identity_.imageUsbPd[index] = value;
  log_.LogDetail(u" Image USBPD#%d ver=%s, Model=%s, ModelId=%s", index, FormatUsbPdVersion(value),
                 FormatUsbPdModel(value), FormatUsbPdModelId(value));
  log_.LogDetail(u" CheckResult=0x%X", MiscCommon::CheckResultValue(image.checkResult));
  return RecordResult(CheckResultType::UsbPd, image.checkResult);
}

}  // namespace romwright
