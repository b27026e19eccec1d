/*
 * Checks the machine id, model number and serial number against regular-expression settings. Each
 * check logs a decision line and returns a three-way verdict, which ErrorFromVerdict maps to 0,
 * the caller's mismatch code, or kErrorInvalidRegEx. Model and serial checks pass when their
 * pattern is empty. Without a pattern, the machine id check compares the current id to the new one
 * exactly.
 */
#include "romwright/checks/identity_checks.h"

#include <string>

#include "romwright/checks/setting_pattern.h"

namespace romwright {
namespace {

// Logs the decision line of a pattern match and turns it into the verdict.
CheckVerdict Decide(PatternMatch match, std::u16string_view okLine, std::u16string_view mismatchLine, CLog& log) {
  switch (match) {
    case PatternMatch::Match:
      log.LogDetail(u"%s", okLine);
      return CheckVerdict::Pass;
    case PatternMatch::NoMatch:
      log.LogDetail(u"%s", mismatchLine);
      return CheckVerdict::Fail;
    case PatternMatch::Invalid:
      // Nothing is logged for Invalid here, because MatchSettingPattern has already logged why the
      // pattern cannot be used.
      break;
  }
  return CheckVerdict::InvalidPattern;
}

}  // namespace

CheckVerdict CheckMachineId(std::u16string_view currentId, std::u16string_view newId, CPolicySettings& settings,
                            CLog& log) {
  const std::u16string pattern = settings.GetString(PolicyKey::LimitMachineIdRegEx);
  if (!pattern.empty()) {
    log.LogDetail(u"Machine ID regular expression specified: %s", pattern);
    // Only the current id is matched against the pattern; the new id plays no part once a pattern
    // is set.
    return Decide(MatchSettingPattern(PolicyKey::LimitMachineIdRegEx, pattern, currentId, log), u"Machine ID is OK.",
                  u"Machine ID does not match.", log);
  }
  log.LogDetail(u"No Machine ID regular expression specified.");
  // Code-unit comparison, so case and spacing must match; two empty ids compare equal and pass.
  if (currentId == newId) {
    log.LogDetail(u"Machine ID is OK.");
    return CheckVerdict::Pass;
  }
  log.LogDetail(u"Machine ID is different.");
  return CheckVerdict::Fail;
}

CheckVerdict CheckModelNumber(std::u16string_view model, CPolicySettings& settings, CLog& log) {
  const std::u16string pattern = settings.GetString(PolicyKey::LimitModelRegEx);
  if (pattern.empty()) {
    log.LogDetail(u"Model number check is skipped because no regular expression specified.");
    return CheckVerdict::Pass;
  }
  log.LogDetail(u"Model number regular expression: %s", pattern);
  return Decide(MatchSettingPattern(PolicyKey::LimitModelRegEx, pattern, model, log), u"Model number is OK.",
                u"Model number does not match.", log);
}

CheckVerdict CheckSerialNumber(std::u16string_view serial, CPolicySettings& settings, CLog& log) {
  const std::u16string pattern = settings.GetString(PolicyKey::LimitSerialNumberRegEx);
  if (pattern.empty()) {
    log.LogDetail(u"Serial number check is skipped because no regular expression specified.");
    return CheckVerdict::Pass;
  }
  log.LogDetail(u"Serial number regular expression: %s", pattern);
  return Decide(MatchSettingPattern(PolicyKey::LimitSerialNumberRegEx, pattern, serial, log), u"Serial number is OK.",
                u"Serial number does not match.", log);
}

// Control reaches the fallback after the switch for InvalidPattern and for any value outside the
// enum, and both give kErrorInvalidRegEx.
uint32_t ErrorFromVerdict(CheckVerdict verdict, uint32_t failCode) {
  switch (verdict) {
    case CheckVerdict::Pass:
      return 0;
    case CheckVerdict::Fail:
      return failCode;
    case CheckVerdict::InvalidPattern:
      break;
  }
  return kErrorInvalidRegEx;
}

}  // namespace romwright
