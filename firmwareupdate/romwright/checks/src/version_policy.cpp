/*
 * Decides whether the BIOS may go from the current version to the updated one. Unless
 * IgnoreVersion is set, it parses both versions and applies the nine Permit rules. It then checks
 * LimitVersionRegEx and LimitVersionStr against the current version, followed by the same-version
 * and downgrade policies. Finally, when an engine image is present and MePolicy is nonzero, it
 * checks the engine SKU and downgrade reports. The first refusal's code is returned. A policy
 * value of 1 sets rebootWithoutUpdate and lets the later checks run.
 */
#include "romwright/checks/version_policy.h"

#include <algorithm>
#include <string>

#include "romwright/model/bios_version.h"
#include "romwright/checks/setting_pattern.h"

namespace romwright {
namespace {

// Code 0 of an ME result: the SKU differs; code 1: the version would go down.
constexpr uint32_t kMeSkuDiffers = 0;
constexpr uint32_t kMeVersionDown = 1;

// Only entries of type Me count, and one matching bit anywhere in the span is enough.
bool Reported(std::span<const CheckResultEntry> results, uint32_t code) {
  return std::any_of(results.begin(), results.end(), [code](const CheckResultEntry& entry) {
    return entry.type == static_cast<uint32_t>(CheckResultType::Me) && entry.bit == code;
  });
}

// SameVersionPolicy or DowngradePolicy: 0 goes on, 1 goes on towards a restart without update,
// anything else stops with `stopCode`.
uint32_t ApplyPolicy(uint32_t policy, uint32_t stopCode, CLog& log, VersionPolicyFlags& flags) {
  if (policy == 0) {
    log.LogDetail(u"Going to update anyway.");
    return 0;
  }
  if (policy == 1) {
    flags.rebootWithoutUpdate = true;
    log.LogDetail(u"Windows will reboot, but no update.");
    return 0;
  }
  log.LogDetail(u"No need to update.");
  return stopCode;
}

// A Permit... rule: unless the setting permits it, `refused` stops with `code`.
uint32_t Refuse(CPolicySettings& settings, PolicyKey permit, bool refused, std::u16string_view line, uint32_t code,
                CLog& log) {
  // A nonzero Permit setting allows the case even when it applies; a case that does not apply
  // never refuses.
  if (settings.GetInt(permit) != 0 || !refused) return 0;
  log.LogDetail(u"%s", line);
  return code;
}

uint32_t CheckPermits(const BiosVersion& cur, const BiosVersion& updated, CPolicySettings& settings, CLog& log) {
  const bool curM00 = IsM00Class(cur);
  const bool newM00 = IsM00Class(updated);
  // Both M number and build must be equal, so the same M number with a different build counts as
  // Mxx to Myy.
  const bool sameM = cur.mNumber == updated.mNumber && cur.build == updated.build;
  // Exactly one of the five M00/Mxx rules applies to any pair of versions. The table order decides
  // which code is reported when a major, minor or sample rule refuses as well.
  const struct {
    PolicyKey permit;
    bool refused;
    std::u16string_view line;
    uint32_t code;
  } rules[] = {
      {PolicyKey::PermitDifferentMajor, cur.major != updated.major, u"BIOS major version is different.",
       kErrorMajorDiffers},
      {PolicyKey::PermitDifferentMinor, cur.minor != updated.minor, u"BIOS minor version is different.",
       kErrorMinorDiffers},
      {PolicyKey::PermitM00ToM00, curM00 && newM00, u"Update from M00 to M00 is not permitted.", kErrorM00ToM00},
      {PolicyKey::PermitM00ToMxx, curM00 && !newM00, u"Update from M00 to Mxx is not permitted.", kErrorM00ToMxx},
      {PolicyKey::PermitMxxToMxx, !curM00 && !newM00 && sameM, u"Update from Mxx to Mxx is not permitted.",
       kErrorMxxToMxx},
      {PolicyKey::PermitMxxToMyy, !curM00 && !newM00 && !sameM, u"Update from Mxx to Myy is not permitted.",
       kErrorMxxToMyy},
      {PolicyKey::PermitMxxToM00, !curM00 && newM00, u"Update from Mxx to M00 is not permitted.", kErrorMxxToM00},
      {PolicyKey::PermitFromSampleBios, !IsReleaseBios(cur), u"Update from sample BIOS is not permitted.",
       kErrorFromSampleBios},
      {PolicyKey::PermitToSampleBios, !IsReleaseBios(updated), u"Update to sample BIOS is not permitted.",
       kErrorToSampleBios},
  };
  // Rules run in table order, codes 203 to 211, and the first refusal wins.
  for (const auto& rule : rules) {
    if (const uint32_t code = Refuse(settings, rule.permit, rule.refused, rule.line, rule.code, log)) return code;
  }
  return 0;
}

uint32_t CheckVersionLimits(std::u16string_view currentVersion, CPolicySettings& settings, CLog& log) {
  const std::u16string pattern = settings.GetString(PolicyKey::LimitVersionRegEx);
  if (!pattern.empty()) {
    log.LogDetail(u"Version regular expression specified: %s", pattern);
    // The pattern is matched against the current version, not the updated one.
    switch (MatchSettingPattern(PolicyKey::LimitVersionRegEx, pattern, currentVersion, log)) {
      case PatternMatch::Match:
        break;
      case PatternMatch::NoMatch:
        log.LogDetail(u"Version regular expression does not match.");
        return kErrorVersionRegExMismatch;
      case PatternMatch::Invalid:
        return kErrorInvalidRegEx;
    }
  }
  const std::u16string exact = settings.GetString(PolicyKey::LimitVersionStr);
  // Exact comparison with the current version; an empty LimitVersionStr turns this off.
  if (!exact.empty() && exact != currentVersion) {
    log.LogDetail(u"Version string does not match.");
    return kErrorVersionStrMismatch;
  }
  return 0;
}

uint32_t CheckEngine(const EngineVersions& engine, std::span<const CheckResultEntry> results, CLog& log) {
  // A SKU difference refuses whatever the versions are. A version-down report refuses only when
  // the engine version strings differ.
  if (Reported(results, kMeSkuDiffers)) {
    if (engine.isTxe) {
      log.LogDetail(u"TXE SKU is different.");
      return kErrorTxeSkuDiffers;
    }
    log.LogDetail(u"ME SKU is different.");
    return kErrorMeSkuDiffers;
  }
  if (!Reported(results, kMeVersionDown)) return 0;
  // Equal strings mean the BIOS skips the engine write, so the downgrade report is not a refusal.
  if (engine.currentVersion == engine.newVersion) {
    log.LogDetail(u"Same ME/TXE version is already written and BIOS will skip updating ME/TXE.");
    return 0;
  }
  if (engine.isTxe) {
    log.LogDetail(u"TXE version downgrade is detected.");
    return kErrorTxeDowngrade;
  }
  log.LogDetail(u"ME version downgrade is detected.");
  return kErrorMeDowngrade;
}

}  // namespace

uint32_t CheckVersionPolicy(const VersionPolicyInput& input, CPolicySettings& settings, CLog& log,
                            VersionPolicyFlags& flags) {
  if (settings.GetInt(PolicyKey::IgnoreVersion) != 0) {
    log.LogDetail(u"No version check required.");
    return 0;
  }
  BiosVersion cur;
  if (!ParseBiosVersion(input.currentVersion, cur)) {
    log.LogDetail(u"Current BIOS version format is illegal.");
    return kErrorCurrentVersionFormat;
  }
  BiosVersion updated;
  if (!ParseBiosVersion(input.updatedVersion, updated)) {
    log.LogDetail(u"New BIOS version format is illegal.");
    return kErrorNewVersionFormat;
  }
  if (const uint32_t code = CheckPermits(cur, updated, settings, log)) return code;
  if (const uint32_t code = CheckVersionLimits(input.currentVersion, settings, log)) return code;

  // Compares the raw strings, not the parsed fields. With policy 0 or 1, the downgrade test still
  // follows.
  if (input.currentVersion == input.updatedVersion) {
    log.LogDetail(u"Version is same.");
    const uint32_t code = ApplyPolicy(settings.GetInt(PolicyKey::SameVersionPolicy), kErrorSameVersion, log, flags);
    if (code != 0) return code;
  }
  // Only a pair of release versions counts as a downgrade; sample versions are governed by the
  // Permit rules.
  if (IsReleaseBios(cur) && IsReleaseBios(updated) && IsOlder(updated, cur)) {
    log.LogDetail(u"Target BIOS is older.");
    const uint32_t code = ApplyPolicy(settings.GetInt(PolicyKey::DowngradePolicy), kErrorOlderVersion, log, flags);
    if (code != 0) return code;
  }
  // rebootWithoutUpdate may already be set here, yet an engine refusal still returns its nonzero
  // code.
  if (input.engine && settings.GetInt(PolicyKey::MePolicy) != 0) {
    if (const uint32_t code = CheckEngine(*input.engine, input.results, log)) return code;
  }
  log.LogDetail(u"Version check OK.");
  return 0;
}

}  // namespace romwright
