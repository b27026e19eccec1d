// The firmware updater: hands a capsule to the BIOS through MF1300 to MF130A, reads what the BIOS
// finds in it (the capsule's identity and its check results), and asks the BIOS to perform the
// update with the flag words of the update options.
//
// One instance per process. It holds the firmware identity (current machine and uploaded image),
// the interface information of the last MF1300, the capsule types whose upload state the BIOS
// could reset (probed once, at the first successful interface query), and the check results of
// the last upload. Every call to the BIOS is logged as a detail line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "romwright/model/firmware_identity.h"
#include "romwright/model/secure_update_settings.h"
#include "romwright/update/check_results.h"
#include "romwright/update/update_interface.h"
#include "romwright/update/updater_status.h"

namespace MiscCommon {
class CMiscCommon;
}

namespace romwright {

class CLog;

// The interface version a BIOS capsule declares for itself (misc table entry 20).
struct CapsuleInterfaceVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  bool operator==(const CapsuleInterfaceVersion&) const = default;
};

class CSecureUpdater : public CSecureUpdateSettings {
 public:
  // (offset, chunk size, total length) before each chunk; (0, 0, 0) once all chunks are in.
  using ProgressCallback = std::function<void(uint32_t offset, uint32_t chunkSize, uint32_t total)>;

  // Largest chunk per MF1301 by driver kind: a kind-2 packet must fit 16 bits, a kind-1 capsule
  // the session driver's transfer buffer.
  static constexpr uint32_t kCapsuleDriverChunkLimit = 65519;
  static constexpr uint32_t kSessionDriverChunkLimit = 4080;

  CSecureUpdater(MiscCommon::CMiscCommon& channel, CLog& log);

  // The capsule type of an image; `batteryMask` gets the battery targets of a battery image.
  CapsuleType DetectCapsuleType(std::span<const uint8_t> image, uint32_t& batteryMask);

  // MF1300; at the first success in the process also the reset probing of every type the
  // interface takes.
  UpdaterStatus QueryUpdateInterface();

  // Detects, checks and uploads the image in chunks, then reads the BIOS's view of it: fills the
  // image fields of the identity, the supported masks and the check results.
  UpdaterStatus Upload(std::span<const uint8_t> image, const ProgressCallback& progress = {});

  // Sends the flag words of the uploaded capsule's type and asks for the update.
  UpdaterStatus RequestUpdate();

  FirmwareIdentity& identity() { return identity_; }
  const FirmwareIdentity& identity() const { return identity_; }
  const UpdateInterface& updateInterface() const { return interface_; }
  bool IsResettable(CapsuleType type) const;
  bool resetProbed() const { return resetProbed_; }
  const std::vector<CheckResultEntry>& checkResults() const { return checkResults_; }
  uint32_t batteryMask() const { return batteryMask_; }

  // Of the last uploaded BIOS capsule: whether it supports SIEv2 data, its own interface version
  // (zero when it declares none) and its sVer from its misc table (0 when absent).
  bool imageSupportsSiev2() const { return imageSupportsSiev2_; }
  const CapsuleInterfaceVersion& capsuleInterfaceVersion() const { return capsuleInterfaceVersion_; }
  uint16_t capsuleMiscTableSver() const { return capsuleMiscTableSver_; }

  // The EC firmware of the last uploaded EC capsule as the BIOS reported it (MF1305 or MF1308).
  const EcVersionRecord& imageEc() const { return imageEc_; }
  uint8_t imageEcId() const { return imageEcId_; }

 private:
  void ClearImageSide();
  void ProbeResettableTypes();
  void ReadCapsuleMiscTable(std::span<const uint8_t> image);
  UpdaterStatus CheckTypeAllowed(CapsuleType type) const;
  bool BatteriesAllowed() const;
  UpdaterStatus SendChunks(std::span<const uint8_t> image, uint16_t uploadFlag, const ProgressCallback& progress);
  uint32_t ChunkLimit() const;

  // After the chunks, on an interface without typed uploads (MF1302, MF1305).
  UpdaterStatus CheckLegacyCapsule();
  UpdaterStatus CheckLegacyBios();
  UpdaterStatus CheckLegacyLpcEc();

  // After the chunks, on an interface with typed uploads (MF1307, MF1309, MF1308).
  UpdaterStatus CheckSupportedCapsule();
  UpdaterStatus QuerySupportedMasks();
  bool QuerySupportedMask(uint32_t category);
  UpdaterStatus ReadImageInformation();
  // MF1308 for one firmware of the capsule, logged by `component`; Done when the BIOS answered 0.
  UpdaterStatus QueryImageInformation(uint16_t subFunction, uint16_t index, std::u16string_view component,
                                      std::vector<uint8_t>& reply);
  UpdaterStatus ReadImageBios();
  UpdaterStatus ReadImageMe();
  UpdaterStatus ReadImageBattery(uint16_t index);
  UpdaterStatus ReadImageEc(CapsuleType type);  // LPC, base or eSPI EC
  UpdaterStatus ReadImageUsbPd(uint16_t index);
  // Records the result bits of one MF1308 or MF1302 reply.
  UpdaterStatus RecordResult(CheckResultType type, std::span<const uint8_t> result);

  // The update request on either interface.
  UpdaterStatus RequestSupportedUpdate(uint32_t updateFlags, uint32_t migrationFlags);
  UpdaterStatus SetUpdateConfig(uint32_t configType, uint32_t value);
  UpdaterStatus RequestLegacyUpdate(uint32_t updateFlags, uint32_t migrationFlags);

  MiscCommon::CMiscCommon& channel_;
  CLog& log_;

  FirmwareIdentity identity_;
  UpdateInterface interface_;
  bool resetProbed_ = false;
  std::array<bool, 9> resettable_{};  // by capsule type number

  uint32_t batteryMask_ = 0;
  std::vector<CheckResultEntry> checkResults_;
  bool imageSupportsSiev2_ = false;
  CapsuleInterfaceVersion capsuleInterfaceVersion_;
  uint16_t capsuleMiscTableSver_ = 0;
  EcVersionRecord imageEc_;
  uint8_t imageEcId_ = 0;
};

}  // namespace romwright
