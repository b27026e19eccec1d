/*
 * Turns the BIOS's reported check results into one code. The bits of BIOS-type entries are
 * collected into a 256-bit set. It then stops on any code below 128 (errors), on any warning
 * missing from the known list, on a CRC error, and on a differing Computrace function unless
 * IgnoreComputrace permits it. Known warnings other than 128 and 144 pass without a log line.
 */
#include "romwright/checks/bios_reported_results.h"

#include <algorithm>
#include <bitset>

#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

constexpr uint32_t kCodeCount = 256;
constexpr uint32_t kFirstWarning = 128;
constexpr uint32_t kCrcError = 128;
constexpr uint32_t kComputraceDiffers = 144;
constexpr uint32_t kKnownWarnings[] = {128, 129, 130, 144, 145, 146, 160};

bool IsKnownWarning(uint32_t code) { return std::ranges::find(kKnownWarnings, code) != std::end(kKnownWarnings); }

}  // namespace

uint32_t CheckBiosReportedResults(std::span<const CheckResultEntry> results, CPolicySettings& settings, CLog& log) {
  std::bitset<kCodeCount> reported;
  for (const CheckResultEntry& entry : results) {
    // Entries of other types and bits of 256 or more are dropped. A bit reported twice sets the
    // same position once.
    if (entry.type == static_cast<uint32_t>(CheckResultType::Bios) && entry.bit < kCodeCount) reported.set(entry.bit);
  }

  bool found = false;
  // Every unknown error is logged before returning, so a single run lists all of them.
  for (uint32_t code = 0; code < kFirstWarning; ++code) {
    if (!reported[code]) continue;
    log.LogDetail(u"Unknown error(%u) is detected by BIOS.", code);
    found = true;
  }
  if (found) return kErrorUnexpected;

  for (uint32_t code = kFirstWarning; code < kCodeCount; ++code) {
    if (!reported[code] || IsKnownWarning(code)) continue;
    log.LogDetail(u"Unknown warning(%u) is detected by BIOS.", code);
    found = true;
  }
  if (found) {
    log.LogDetail(u"It is treated as an error.");
    return kErrorUnexpected;
  }

  if (reported[kCrcError]) {
    log.LogDetail(u"CRC error is detected by BIOS.");
    return kErrorBiosReportedCrc;
  }
  if (reported[kComputraceDiffers]) {
    log.LogDetail(u"Computrace function is different.");
    if (settings.GetInt(PolicyKey::IgnoreComputrace) == 0) {
      log.LogDetail(u"It is treated as an error.");
      return kErrorComputraceDiffers;
    }
    log.LogDetail(u"It is permitted.");
  }
  return 0;
}

}  // namespace romwright
