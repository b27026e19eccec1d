/*
 * Applies the SIEv2 rules in order, logging one reason line. They require both SIEv2 options
 * offered by the current BIOS, support declared by the capsule, misc data preserved, and then the
 * PreserveSIEv2Data policy. Policy 1 preserves outright. Policy 2 also requires NVRAM or Setup to
 * be preserved and a current M number from 0x90 to 0x99. UpdatedBiosVersion keeps the current M
 * number and build only when preserving.
 */
#include "romwright/checks/siev2_preservation.h"

namespace romwright {
namespace {

constexpr uint32_t kAlways = 1;
constexpr uint32_t kFromM90 = 2;
// M90 to M99: the M number byte is shown in hexadecimal.
constexpr uint8_t kFirstSiev2MNumber = 0x90;
constexpr uint8_t kLastSiev2MNumber = 0x99;

// Logs the reason and passes the result through, so every return path logs exactly once.
bool Decide(bool preserved, std::u16string_view reason, CLog& log) {
  log.LogDetail(u"%s", reason);
  return preserved;
}

}  // namespace

bool DecideSiev2Preservation(const FirmwareIdentity& identity, const CSecureUpdateSettings& options,
                             bool imageSupportsSiev2, CPolicySettings& settings, CLog& log) {
  if (!options.IsOptionAvailable(kOptionPreserveSiev2Always) ||
      !options.IsOptionAvailable(kOptionPreserveSiev2FromM90)) {
    return Decide(false, u"SIEv2 Data will not be preserved since current BIOS does not support SIEv2.", log);
  }
  if (!imageSupportsSiev2) {
    return Decide(false, u"SIEv2 Data will not be preserved since updated BIOS does not support SIEv2.", log);
  }
  if (options.Option(kOptionPreserveMiscData) == 0) {
    return Decide(false, u"SIEv2 Data will not be preserved because Misc Data is not preserved.", log);
  }
  const uint32_t policy = settings.GetInt(PolicyKey::PreserveSIEv2Data);
  if (policy != kAlways && policy != kFromM90) {
    return Decide(false, u"SIEv2 Data will not be preserved because of the policy setting.", log);
  }
  if (policy == kAlways) return Decide(true, u"SIEv2 Data will be preserved.", log);
  // Reached only with policy 2: either NVRAM or Setup being preserved is enough, and only both off
  // refuses.
  if (options.Option(kOptionPreserveNvram) == 0 && options.Option(kOptionPreserveSetup) == 0) {
    return Decide(false, u"SIEv2 Data will not be preserved because NVRAM or Setup is not preserved.", log);
  }
  const uint8_t mNumber = identity.currentBios.mNumber;
  // For example, 0x93 preserves, while 0x89 and 0xA0 do not.
  if (mNumber >= kFirstSiev2MNumber && mNumber <= kLastSiev2MNumber) {
    return Decide(true, u"SIEv2 Data will be preserved.", log);
  }
  return Decide(false, u"SIEv2 Data will not be preserved because current BIOS version is less than M90.", log);
}

BiosVersionRecord UpdatedBiosVersion(const FirmwareIdentity& identity, bool preserveSiev2) {
  BiosVersionRecord updated = identity.imageBios;
  if (preserveSiev2) {
    updated.mNumber = identity.currentBios.mNumber;
    updated.build = identity.currentBios.build;
  }
  return updated;
}

}  // namespace romwright
