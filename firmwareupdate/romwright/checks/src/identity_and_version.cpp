/*
 * Runs the identity checks in a fixed order: machine id, model number, version policy, then serial
 * number. It returns the first nonzero code, and an unusable pattern yields kErrorInvalidRegEx
 * instead of the mismatch code. The version policy may set flags.rebootWithoutUpdate and still
 * return 0.
 */
#include "romwright/checks/identity_and_version.h"

#include "romwright/checks/identity_checks.h"

namespace romwright {

uint32_t CheckIdentityAndVersion(const IdentityFacts& facts, CPolicySettings& settings, CLog& log,
                                 VersionPolicyFlags& flags) {
  if (const uint32_t code = ErrorFromVerdict(
          CheckMachineId(facts.currentMachineId, facts.newMachineId, settings, log), kErrorMachineIdMismatch)) {
    return code;
  }
  if (const uint32_t code = ErrorFromVerdict(CheckModelNumber(facts.model, settings, log), kErrorModelMismatch)) {
    return code;
  }
  if (const uint32_t code = CheckVersionPolicy(facts.versions, settings, log, flags)) return code;
  return ErrorFromVerdict(CheckSerialNumber(facts.serial, settings, log), kErrorSerialNumberMismatch);
}

}  // namespace romwright
