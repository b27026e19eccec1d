// The update request: the flag words of the uploaded capsule's type go to the BIOS, which then
// writes the firmware at the next shutdown or restart.
#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/update/bios_answer.h"
#include "romwright/update/secure_updater.h"

namespace romwright {
namespace {

// MF1309 configuration types (the flag categories).
constexpr uint32_t kConfigUpdateFlags = 0;
// The category numbers match the Flags(n) indices read in RequestUpdate.
constexpr uint32_t kConfigMigrationFlags = 1;
constexpr uint32_t kConfigBattery = 3;
constexpr uint32_t kConfigEc = 4;
constexpr uint32_t kConfigUsbPd = 5;

}  // namespace

// Migration flags are read only for BIOS types; every other type passes 0. An unlisted type sends
// 0 for both and still goes on to the request.
UpdaterStatus CSecureUpdater::RequestUpdate() {
  uint32_t updateFlags = 0;
  uint32_t migrationFlags = 0;
  switch (capsuleType()) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe:
      updateFlags = Flags(0);
      migrationFlags = Flags(1);
      break;
    case CapsuleType::Battery:
      updateFlags = Flags(3);
      break;
    case CapsuleType::LpcEc:
      // The legacy EC update knows one flag, set when option 2 is off.
      updateFlags = interfaceSupportsCapsule() ? Flags(4) : (Option(2) == 0 ? 0x1u : 0u);
      break;
    case CapsuleType::BaseEc:
    case CapsuleType::EspiEc:
      updateFlags = Flags(4);
      break;
    case CapsuleType::UsbPd0:
    case CapsuleType::UsbPd1:
      updateFlags = Flags(5);
      break;
    default:
      break;
  }
  return interfaceSupportsCapsule() ? RequestSupportedUpdate(updateFlags, migrationFlags)
                                    : RequestLegacyUpdate(updateFlags, migrationFlags);
}

UpdaterStatus CSecureUpdater::SetUpdateConfig(uint32_t configType, uint32_t value) {
  uint8_t status = 0;
  uint32_t unused = 0;
  // The second output is not read; any call failure or nonzero status yields CallFailed.
  const uint32_t result = channel_.MF1309(MiscCommon::kMf1309SetUpdateConfiguration, configType, value, status, unused);
  log_.LogDetail(u"  MF1309 Set Update Config Type=%d Value=0x%X: Err=0x%X", configType, value,
                 ErrValue(result, status));
  return result == MiscCommon::MISC_SUCCESS && status == 0 ? UpdaterStatus::Done : UpdaterStatus::CallFailed;
}

UpdaterStatus CSecureUpdater::RequestSupportedUpdate(uint32_t updateFlags, uint32_t migrationFlags) {
  UpdaterStatus configured = UpdaterStatus::Done;
  switch (capsuleType()) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe:
      // Migration flags go first, and the update flags are not sent if that step fails.
      configured = SetUpdateConfig(kConfigMigrationFlags, migrationFlags);
      if (configured == UpdaterStatus::Done) configured = SetUpdateConfig(kConfigUpdateFlags, updateFlags);
      break;
    case CapsuleType::Battery:
      configured = SetUpdateConfig(kConfigBattery, updateFlags);
      break;
    case CapsuleType::LpcEc:
    case CapsuleType::BaseEc:
    case CapsuleType::EspiEc:
      configured = SetUpdateConfig(kConfigEc, updateFlags);
      break;
    case CapsuleType::UsbPd0:
    case CapsuleType::UsbPd1:
      configured = SetUpdateConfig(kConfigUsbPd, updateFlags);
      break;
    default:
      break;
  }
  // A failed configuration step skips MF130A. An unlisted type sets no configuration but still
  // sends MF130A.
  if (configured != UpdaterStatus::Done) return configured;

  uint8_t status = 0;
  const uint32_t result = channel_.MF130A(status);
  log_.LogDetail(u"  MF130A: Err=0x%X", ErrValue(result, status));
  return StatusFromBiosAnswer(result, status, capsuleType());
}

UpdaterStatus CSecureUpdater::RequestLegacyUpdate(uint32_t updateFlags, uint32_t migrationFlags) {
  uint8_t status = 0;
  switch (capsuleType()) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe: {
      // MF1303 (migration) must succeed before MF1304 (update) is sent.
      uint32_t result = channel_.MF1303(migrationFlags, status);
      log_.LogDetail(u"  MF1303 MigrationFlags=0x%X: Err=0x%X", migrationFlags, ErrValue(result, status));
      if (result != MiscCommon::MISC_SUCCESS || status != 0) return UpdaterStatus::MigrationFlagsFailed;

      status = 0;
      result = channel_.MF1304(updateFlags, status);
      log_.LogDetail(u"  MF1304 UpdateFlags=0x%X: Err=0x%X", updateFlags, ErrValue(result, status));
      if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
      // 0xE0 maps to BiosNotReady; 0xE1, 0xE2 and 0xEF map to CapsuleRefused; any other nonzero
      // status is CallFailed.
      switch (status) {
        case 0x00: return UpdaterStatus::Done;
        case 0xE0: return UpdaterStatus::BiosNotReady;
        case 0xE1:
        case 0xE2:
        case 0xEF: return UpdaterStatus::CapsuleRefused;
        default: return UpdaterStatus::CallFailed;
      }
    }
    case CapsuleType::LpcEc: {
      const uint32_t result = channel_.MF1306(updateFlags, status);
      log_.LogDetail(u"  MF1306 UpdateFlags=0x%X: Err=0x%X", updateFlags, ErrValue(result, status));
      if (result != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
      if (status == 0) return UpdaterStatus::Done;
      // Status 1 is BiosError; any other nonzero status is CallFailed.
      return status == 1 ? UpdaterStatus::BiosError : UpdaterStatus::CallFailed;
    }
    default:
      // Other types make no call and report Done.
      return UpdaterStatus::Done;
  }
}

}  // namespace romwright
