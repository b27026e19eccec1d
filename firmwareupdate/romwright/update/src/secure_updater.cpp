// Interface query with the reset probing, capsule detection, the checks before the upload and the
// chunked upload itself. What follows the chunks is in capsule_checks.cpp, the update request in
// update_request.cpp.
#include "romwright/update/secure_updater.h"

#include <algorithm>

#include "firmware/image/bios_image.h"
#include "firmware/image/capsule_detection.h"
#include "firmware/image/misc_table.h"
#include "image_log_adapter.h"
#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/update/bios_answer.h"

namespace romwright {

// Holds references only, so the channel and the log must outlive the updater.
CSecureUpdater::CSecureUpdater(MiscCommon::CMiscCommon& channel, CLog& log) : channel_(channel), log_(log) {}

// The flags are indexed by the type's number, and a number past the array reads as not resettable;
// only ProbeResettableTypes sets them.
bool CSecureUpdater::IsResettable(CapsuleType type) const {
  const auto index = static_cast<size_t>(type);
  return index < resettable_.size() && resettable_[index];
}

CapsuleType CSecureUpdater::DetectCapsuleType(std::span<const uint8_t> image, uint32_t& batteryMask) {
  CLogImageLog imageLog(log_);
  // Cleared first, so each detection starts from a zero mask.
  batteryMask = 0;
  return firmware::DetectCapsuleType(image, batteryMask, &imageLog);
}

// The reply is kept in interface_ only on call success with status 0, so a failed query leaves the
// previous interface in place. Status 7 maps to BiosNotReady, and any other nonzero status maps to
// BiosError.
UpdaterStatus CSecureUpdater::QueryUpdateInterface() {
  uint8_t status = 0;
  UpdateInterface reported;
  const uint32_t result = channel_.MF1300(status, reported);
  log_.LogDetail(u"  MF1300: Err=0x%X I/F=%X.%X, Flags=0x%X, RomSize=0x%X, BIOSSize=0x%X, Upload=0x%X",
                 ErrValue(result, status), reported.major, reported.minor, reported.flags, reported.romSize,
                 reported.biosSize, reported.upload);
  if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  if (status == 7) return UpdaterStatus::BiosNotReady;
  if (status != 0) return UpdaterStatus::BiosError;
  interface_ = reported;
  // The probe runs at most once per updater, after the first successful query, because
  // CheckTypeAllowed depends on its results.
  if (!resetProbed_) ProbeResettableTypes();
  return UpdaterStatus::Done;
}

// A type whose empty upload the BIOS accepts can be uploaded afresh; the checks before an upload
// refuse the types that fail here.
void CSecureUpdater::ProbeResettableTypes() {
  // Set before the loop, so a probe whose calls fail is not repeated.
  resetProbed_ = true;
  // Starts at number 1, so type number 0 is never probed.
  for (uint32_t number = 1; number < resettable_.size(); ++number) {
    const auto type = static_cast<CapsuleType>(number);
    const std::optional<uint16_t> flag = UploadFlag(interface_, type);
    // Types without interface support or an upload flag stay not resettable.
    if (!InterfaceSupportsType(interface_, type) || !flag) continue;

    uint8_t status = 0;
    UpdateInterface reply;
    // Each empty upload is preceded by a fresh MF1300, whose reply is only logged.
    uint32_t result = channel_.MF1300(status, reply);
    log_.LogDetail(u"  MF1300 for Reset: Err=0x%X", ErrValue(result, status));

    status = 0;
    result = channel_.MF1301(*flag, 0, {}, status);
    log_.LogDetail(u"  MF1301 UploadFlag=0x%X, UploadSize=0: Err=0x%X", *flag, ErrValue(result, status));
    // A type counts as resettable only when the call succeeds and the status is 0.
    resettable_[number] = result == MiscCommon::MISC_SUCCESS && status == 0;
  }
  uint8_t status = 0;
  UpdateInterface reply;
  // A closing MF1300 whose result is ignored.
  channel_.MF1300(status, reply);
}

// Resets everything taken from a previous image, so one Upload's results never carry into the
// next; interface_ and the resettable flags are kept.
void CSecureUpdater::ClearImageSide() {
  identity_.imageBios = {};
  identity_.imageSver = 0;
  identity_.imageBiosId = {};
  identity_.imageMe = {};
  identity_.imageMeSku = 0;
  identity_.imageBattery = {};
  identity_.imageUsbPd = {};
  ClearSupportedMasks();
  checkResults_.clear();
  batteryMask_ = 0;
  imageSupportsSiev2_ = false;
  capsuleInterfaceVersion_ = {};
  capsuleMiscTableSver_ = 0;
  imageEc_ = {};
  imageEcId_ = 0;
}

// The order matters: the interface query fills the resettable flags that CheckTypeAllowed reads,
// and the detected type is recorded by SetCapsule even when it is Unknown and the upload stops
// there.
UpdaterStatus CSecureUpdater::Upload(std::span<const uint8_t> image, const ProgressCallback& progress) {
  ClearImageSide();
  if (const UpdaterStatus status = QueryUpdateInterface(); status != UpdaterStatus::Done) return status;

  const CapsuleType type = DetectCapsuleType(image, batteryMask_);
  SetCapsule(type, InterfaceSupportsType(interface_, type));
  if (type == CapsuleType::Unknown) return UpdaterStatus::UnsupportedCapsule;
  // Only BIOS capsules have their misc table read; for other types those fields keep their cleared
  // values.
  if (type == CapsuleType::Bios || type == CapsuleType::BiosWithMe) ReadCapsuleMiscTable(image);

  if (const UpdaterStatus status = CheckTypeAllowed(type); status != UpdaterStatus::Done) return status;
  const std::optional<uint16_t> flag = UploadFlag(interface_, type);
  if (!flag) return UpdaterStatus::UnsupportedCapsule;
  // A zero upload size would make SendChunks cut zero-byte chunks that never advance the offset.
  if (interface_.upload == 0) return UpdaterStatus::BiosError;

  if (const UpdaterStatus status = SendChunks(image, *flag, progress); status != UpdaterStatus::Done) return status;
  return interfaceSupportsCapsule() ? CheckSupportedCapsule() : CheckLegacyCapsule();
}

void CSecureUpdater::ReadCapsuleMiscTable(std::span<const uint8_t> image) {
  CLogImageLog imageLog(log_);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, &imageLog);
  // A missing version leaves {} and a missing sVer leaves 0.
  if (const auto version = firmware::CapsuleInterfaceVersion(parsed)) {
    capsuleInterfaceVersion_ = {version->first, version->second};
    log_.LogDetail(u"Capfile I/F version = %d.%d", capsuleInterfaceVersion_.major, capsuleInterfaceVersion_.minor);
  } else {
    capsuleInterfaceVersion_ = {};
    log_.LogDetail(u"Capfile I/F version not supportd");
  }
  imageSupportsSiev2_ = firmware::SupportsSiev2(parsed);
  capsuleMiscTableSver_ = firmware::ImageSver(parsed).value_or(0);
}

// An empty mask passes. Every set bit must be battery 0 or 1 and a present battery, on an
// interface at 4 or above, with battery uploads resettable; for example, mask 0x4 (battery 2)
// fails.
bool CSecureUpdater::BatteriesAllowed() const {
  for (uint32_t index = 0; index < 32; ++index) {
    if ((batteryMask_ & (1u << index)) == 0) continue;
    if (!interface_.AtLeast(4) || index > 1 || identity_.battery[index] == kAbsentBattery ||
        !IsResettable(CapsuleType::Battery)) {
      return false;
    }
  }
  return true;
}

UpdaterStatus CSecureUpdater::CheckTypeAllowed(CapsuleType type) const {
  const bool typedInterface = interface_.AtLeast(4);
  switch (type) {
    case CapsuleType::LpcEc:
      // A machine whose eSPI EC takes uploads has no LPC EC to update.
      if (!interface_.AtLeast(2) || (typedInterface && IsResettable(CapsuleType::EspiEc))) {
        return UpdaterStatus::LpcEcNotAllowed;
      }
      return UpdaterStatus::Done;
    case CapsuleType::BiosWithMe:
      return typedInterface && IsResettable(type) ? UpdaterStatus::Done : UpdaterStatus::BiosWithMeNotAllowed;
    case CapsuleType::Battery:
      return BatteriesAllowed() ? UpdaterStatus::Done : UpdaterStatus::BatteryNotAllowed;
    case CapsuleType::BaseEc:
      return typedInterface && identity_.baseEcSupported != 0 && IsResettable(type) ? UpdaterStatus::Done
                                                                                    : UpdaterStatus::BaseEcNotAllowed;
    case CapsuleType::EspiEc:
      return typedInterface && IsResettable(type) ? UpdaterStatus::Done : UpdaterStatus::EspiEcNotAllowed;
    case CapsuleType::UsbPd0:
      return typedInterface && identity_.usbPd0Supported != 0 && IsResettable(type) ? UpdaterStatus::Done
                                                                                    : UpdaterStatus::UsbPdNotAllowed;
    case CapsuleType::UsbPd1:
      return typedInterface && identity_.usbPd1Supported != 0 && IsResettable(type) ? UpdaterStatus::Done
                                                                                    : UpdaterStatus::UsbPdNotAllowed;
    default:
      // BIOS and any unlisted type need no check here.
      return UpdaterStatus::Done;
  }
}

uint32_t CSecureUpdater::ChunkLimit() const {
  return channel_.kind() == MiscCommon::DriverKind::Capsule ? kCapsuleDriverChunkLimit : kSessionDriverChunkLimit;
}

UpdaterStatus CSecureUpdater::SendChunks(std::span<const uint8_t> image, uint16_t uploadFlag,
                                         const ProgressCallback& progress) {
  // The chunk size is the smaller of the interface's upload size and the driver's limit. With a
  // limit of 0x1000, a 0x2800-byte image goes as 0x1000, 0x1000 and 0x800 at offsets 0, 0x1000 and
  // 0x2000.
  const size_t limit = std::min<size_t>(interface_.upload, ChunkLimit());
  const auto total = static_cast<uint32_t>(image.size());
  for (size_t offset = 0; offset < image.size();) {
    const size_t chunk = std::min(limit, image.size() - offset);
    // Progress is reported before each chunk is sent, and the closing (0, 0, 0) call comes only
    // after every chunk succeeded.
    if (progress) progress(static_cast<uint32_t>(offset), static_cast<uint32_t>(chunk), total);
    uint8_t status = 0;
    const uint32_t result =
        channel_.MF1301(uploadFlag, static_cast<uint32_t>(offset), image.subspan(offset, chunk), status);
    // The first failure stops the upload and is the only chunk that gets logged; the rest of the
    // image is not sent.
    if (result != MiscCommon::MISC_SUCCESS || status != 0) {
      log_.LogDetail(u"  MF1301 UploadFlag=0x%X, UploadSize=0x%X, Ofs=0x%X: Err=0x%X", uploadFlag, chunk, offset,
                     ErrValue(result, status));
      return UpdaterStatus::UploadFailed;
    }
    offset += chunk;
  }
  if (progress) progress(0, 0, 0);
  return UpdaterStatus::Done;
}

}  // namespace romwright
