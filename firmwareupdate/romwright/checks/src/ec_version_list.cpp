/*
 * Checks the current embedded controller against a comma-separated list of minimum versions, each
 * written "id;version". CheckEcVersionList picks the id and version text of the LPC or eSPI
 * controller. It skips the check when there is no such controller, when the current version does
 * not parse, or when its level is outside the release range. Otherwise it hands each entry to
 * CheckEcVersion. Malformed entries and entries for another id or line are logged and ignored. The
 * first entry that finds the current version older returns kEcVersionTooOld.
 */
#include "romwright/checks/ec_version_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "romwright/core/command_line_number.h"

namespace romwright {
namespace {

constexpr uint16_t kFirstReleaseLevel = 10;
constexpr uint16_t kFirstDevelopLevel = 80;

// Tokens between separators; empty tokens are skipped, as wcstok does.
std::vector<std::u16string_view> SplitTokens(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> tokens;
  size_t start = 0;
  // start may equal text.size(), and npos is clamped to the size, so the last token is kept. For
  // "a,,b": token "a" ends at 1; at 2 the empty token is skipped; from 3 no separator is found,
  // end becomes 4, token "b", start 5 ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The version as the checks show it: the M number and build only when the version carries them.
std::u16string VersionText(const BiosVersion& version) {
  if (version.build != 0) return FormatBiosVersion(version, BiosVersionParts::LevelMAndBuild);
  if (version.mNumber != 0) return FormatBiosVersion(version, BiosVersionParts::LevelAndM);
  return FormatBiosVersion(version, BiosVersionParts::Level);
}

bool IsOlderInLine(const BiosVersion& current, const BiosVersion& required) {
  // Compares only level, then suffix; the caller has already required major, minor and M number to
  // be equal. A lower level is older, and the same level with a lower suffix is older.
  return current.level < required.level || (current.level == required.level && current.suffix < required.suffix);
}

}  // namespace

uint32_t CheckEcVersion(uint8_t currentId, const BiosVersion& current, std::u16string_view entry, CLog& log) {
  const std::vector<std::u16string_view> parts = SplitTokens(entry, u';');
  if (parts.size() != 2) {
    log.LogDetail(u"CheckEcVersion: Unexpected MinVersion Format: %s, ignored", entry);
    return 0;
  }
  // An id text without a number reads as 0 and is skipped like one.
  const uint8_t id = static_cast<uint8_t>(ParseCommandLineNumber(parts[0]));
  if (id == 0) {
    log.LogDetail(u"CheckEcVersion: Unexpected MinVersion ID: %s, ignored", parts[0]);
    return 0;
  }
  BiosVersion required;
  if (!ParseBiosVersion(parts[1], required)) {
    log.LogDetail(u"CheckEcVersion: Unexpected MinVersion Version: %s, ignored", parts[1]);
    return 0;
  }
  const std::u16string requiredText = VersionText(required);
  // An entry applies only to the same controller id with the same major, minor and M number; any
  // other entry is reported as not for this model and passes.
  if (id == currentId && required.major == current.major && required.minor == current.minor &&
      required.mNumber == current.mNumber) {
    if (IsOlderInLine(current, required)) {
      log.LogDetail(u"CheckEcVersion: Required 0x%02X;%s => ERROR: Not required version", id, requiredText);
      return kEcVersionTooOld;
    }
    log.LogDetail(u"CheckEcVersion: Required 0x%02X;%s => OK", id, requiredText);
    return 0;
  }
  log.LogDetail(u"CheckEcVersion: Required 0x%02X;%s => Not for this model", id, requiredText);
  return 0;
}

uint32_t CheckEcVersionList(const FirmwareIdentity& identity, std::u16string_view list, CLog& log) {
  if (identity.ecBus == EcBus::None) {
    log.LogDetail(u"CheckEcVersionList: EC is not LPC nor ESPI, ignored");
    return 0;
  }
  const bool lpc = identity.ecBus == EcBus::Lpc;
  const std::u16string versionText = lpc ? identity.LpcEcVersionText() : identity.EspiEcVersionText();
  const uint8_t id = lpc ? identity.lpcEcId : identity.espiEcId;
  BiosVersion current;
  if (!ParseBiosVersion(versionText, current) || id == 0) {
    log.LogDetail(u"CheckEcVersionList: Unexpected current id/version: 0x%02X:%s", id, versionText);
    return 0;
  }
  log.LogDetail(u"CheckEcVersionList: Current 0x%02X;%s", id, VersionText(current));
  // Levels below 10 or from 80 up are sample or develop versions and skip the list. For example, 9
  // and 80 skip, while 10 through 79 are checked.
  if (current.level < kFirstReleaseLevel || current.level >= kFirstDevelopLevel) {
    log.LogDetail(u"CheckEcVersionList: Current EC is sample or develop version, ignored.");
    return 0;
  }
  for (const std::u16string_view entry : SplitTokens(list, u',')) {
    // The first entry that reports a too-old version returns at once; later entries are not
    // evaluated.
    if (const uint32_t result = CheckEcVersion(id, current, entry, log); result != 0) return result;
  }
  return 0;
}

}  // namespace romwright
