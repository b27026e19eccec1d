// The main update flow: the interface and the upload, then every check in its fixed order, the
// dialogs, the second upload and the update request. Stops at the first error, reported.
#include <optional>

#include "romwright/app/error_from_status.h"
#include "romwright/app/romwright_run.h"
#include "romwright/checks/bios_reported_results.h"
#include "romwright/checks/ec_version_list.h"
#include "romwright/checks/hard_disk_lock.h"
#include "romwright/checks/identity_and_version.h"
#include "romwright/checks/nvram_compatibility.h"
#include "romwright/checks/password_encoding.h"
#include "romwright/checks/siev2_preservation.h"
#include "romwright/core/error_codes.h"
#include "romwright/dialogs/bios_password.h"
#include "romwright/dialogs/confirmation.h"
#include "romwright/dialogs/supervisor_password_policy.h"

namespace romwright {

bool CRomwrightRun::Report(uint32_t code) {
  if (code == 0) return true;
  errors_.ReportError(code);
  return false;
}

bool CRomwrightRun::RunUpdateFlow(std::span<const uint8_t> image, bool& rebootRequest) {
  rebootRequest = false;
  if (!Report(ErrorFromStatus(updater_.QueryUpdateInterface()))) return false;
  const UpdateInterface& bios = updater_.updateInterface();
  log_.LogDetail(u"BIOS I/F version = %u.%u  Flags = 0x%X  BIOS Size = 0x%X  ROM Size = 0x%X  Upload Size = 0x%X",
                 bios.major, bios.minor, bios.flags, bios.biosSize, bios.romSize, bios.upload);
  if (bios.major != 0) return Report(kErrorInterfaceVersion);
  if (!Report(ErrorFromStatus(updater_.Upload(image)))) return false;

  const FirmwareIdentity& identity = updater_.identity();
  settings_.ApplyUpdateOptions(
      updater_, settings_.IsOnBuiltInList(identity.CurrentBiosIdText(), identity.CurrentBiosVersionText()));
  LogIdentity();

  if (!Report(CheckIdentityAndVersionPolicy())) return false;
  if (!Report(CheckPasswordEncoding(image, channel_, settings_, log_))) return false;
  if (!Report(CheckNvramCompatibility(image, channel_, settings_, log_))) return false;
  if (!Report(CheckBiosReportedResults(updater_.checkResults(), settings_, log_))) return false;
  if (!Report(companions_.CheckAntiTheftTimer(image))) return false;
  const std::u16string expression = settings_.GetString(PolicyKey::AdditionalCheck);
  if (!expression.empty() && !Report(companions_.CheckAdditionalExpression(expression))) return false;
  if (!Report(CheckEcVersionList(identity, settings_.GetString(PolicyKey::RequiredEcVersionList), log_))) {
    return false;
  }
  if (!Report(CheckHardDiskLock(channel_, updater_, settings_, log_))) return false;
  const BitLockerFacts bitLocker{windowsPE_, windows8OrLater_, winVersion_.major()};
  if (!Report(companions_.DecideBitLocker(bitLocker, suspendBitLocker_))) return false;

  const DialogContext dialogs{ports_.dialogs,  ports_.ui, ports_.windowing, ports_.resources,
                              settings_, log_,      title_,           ownerWindow_};
  if (!Report(ConfirmUpdate(dialogs, identity.CurrentBiosVersionText(), UpdatedVersionText()))) return false;
  CBiosPassword password(channel_, dialogs);
  if (!Report(CheckSupervisorPasswordPolicy(password, updater_, settings_, log_, ownerWindow_))) return false;
  if (!Report(ConfirmInstructions(dialogs))) return false;
  if (!Report(companions_.CheckPower(peakShiftDisabled_))) return false;
  if (!Report(companions_.CheckAntiTheftTimer(image))) return false;
  if (!Report(ErrorFromStatus(updater_.Upload(image)))) return false;

  if (suspendBitLocker_) {
    if (!companions_.SuspendBitLocker()) return Report(kErrorBitLockerSuspend);
    log_.LogDetail(u"BitLocker drive encryption is %s.", u"suspended");
  }
  if (rebootWithoutUpdate_) return true;
  return Report(RequestUpdate(rebootRequest));
}

// The request, then the system-media path; a failure of either resumes BitLocker first.
uint32_t CRomwrightRun::RequestUpdate(bool& rebootRequest) {
  uint32_t code = ErrorFromStatus(updater_.RequestUpdate());
  if (code == 0 && settings_.GetInt(PolicyKey::CheckOnly) == 0) code = companions_.RunSystemMediaPath(rebootRequest);
  if (code != 0 && suspendBitLocker_ && companions_.ResumeBitLocker()) {
    log_.LogDetail(u"BitLocker drive encryption is %s.", u"resumed");
  }
  return code;
}

void CRomwrightRun::LogIdentity() {
  const FirmwareIdentity& identity = updater_.identity();
  log_.LogInfo(u"  Model  : %s", identity.ModelNumberText());
  log_.LogInfo(u"  Serial : %s", identity.SerialNumberText());
  log_.LogInfo(u"  Current ID      : %s", identity.CurrentBiosIdText());
  log_.LogInfo(u"  Current Version : %s", identity.CurrentBiosVersionText());
  log_.LogInfo(u"  Current Security Version : %s", identity.CurrentSverText());
  log_.LogInfo(u"      New ID      : %s", identity.ImageBiosIdText());
  log_.LogInfo(u"      New Version : %s", identity.ImageBiosVersionText());
  log_.LogInfo(u"  Updated Version : %s", UpdatedVersionText());
  log_.LogInfo(u"      New Security Version : %s", identity.ImageSverText());
  if (updater_.capsuleType() != CapsuleType::BiosWithMe) return;
  const char16_t* engine = identity.meKind == MeKind::Txe ? u"TXE" : u"ME";
  log_.LogInfo(u"Capsule contains %s image.", engine);
  log_.LogInfo(u"  Current %s SKU     : %s", engine, identity.CurrentMeSkuText());
  log_.LogInfo(u"  Current %s Version : %s", engine, identity.CurrentMeVersionText());
  log_.LogInfo(u"      New %s SKU     : %s", engine, identity.ImageMeSkuText());
  log_.LogInfo(u"      New %s Version : %s", engine, identity.ImageMeVersionText());
}

// Decided afresh each time, as every use (log, policy, dialog) logs the decision.
std::u16string CRomwrightRun::UpdatedVersionText() {
  const FirmwareIdentity& identity = updater_.identity();
  const bool preserve = DecideSiev2Preservation(identity, updater_, updater_.imageSupportsSiev2(), settings_, log_);
  return FormatBiosVersion(UpdatedBiosVersion(identity, preserve));
}

uint32_t CRomwrightRun::CheckIdentityAndVersionPolicy() {
  const FirmwareIdentity& identity = updater_.identity();
  const std::u16string currentId = identity.CurrentBiosIdText();
  const std::u16string newId = identity.ImageBiosIdText();
  const std::u16string model = identity.ModelNumberText();
  const std::u16string serial = identity.SerialNumberText();
  const std::u16string currentVersion = identity.CurrentBiosVersionText();
  const std::u16string updatedVersion = UpdatedVersionText();
  const std::u16string currentEngine = identity.CurrentMeVersionText();
  const std::u16string newEngine = identity.ImageMeVersionText();
  std::optional<EngineVersions> engine;
  if (updater_.capsuleType() == CapsuleType::BiosWithMe) {
    engine = EngineVersions{identity.meKind == MeKind::Txe, currentEngine, newEngine};
  }
  const IdentityFacts facts{currentId, newId, model, serial,
                            VersionPolicyInput{currentVersion, updatedVersion, engine, updater_.checkResults()}};
  VersionPolicyFlags flags{rebootWithoutUpdate_};
  const uint32_t code = CheckIdentityAndVersion(facts, settings_, log_, flags);
  rebootWithoutUpdate_ = flags.rebootWithoutUpdate;
  return code;
}

}  // namespace romwright
