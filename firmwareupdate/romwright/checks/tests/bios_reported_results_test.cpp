// The BIOS-reported results check as a table of (settings, entries) -> code, log lines.
#include "romwright/checks/bios_reported_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_harness.h"

namespace romwright {
namespace {

using Lines = std::vector<std::u16string>;
using Entries = std::vector<CheckResultEntry>;

// BIOS findings (kind 0) with these codes.
Entries Bios(std::initializer_list<uint32_t> codes) {
  // Each code becomes a kind-0 entry whose third member is 1 for codes of 128 and above and 0
  // below. For example, Bios({100, 128}) gives {0, 100, 0} and {0, 128, 1}.
  Entries entries;
  for (const uint32_t code : codes) entries.push_back({0, code, code >= 128 ? 1u : 0u});
  return entries;
}

// This is the closing line the cases expect whenever a finding is counted as a failure rather than
// permitted.
constexpr const char16_t* kTreatedAsError = u"It is treated as an error.";

// This is one table row: settings text for the harness, the entries passed in, the code
// CheckBiosReportedResults must return, and the exact logged lines in order.
struct Case {
  const char* name;
  const char* settings;
  Entries results;
  uint32_t code;
  Lines lines;
};

// The rows fix the ranking. Codes below 128 give 9999 and log every error in ascending order. An
// unknown warning also gives 9999, which beats the CRC error (1005), which beats Computrace (250).
// IgnoreComputrace=1 turns 250 into 0 with a permission line. Notices and entries of other kinds
// add nothing.
TEST(BiosReportedResults, JudgesFindingsInTheirOrder) {
  const Case cases[] = {
      {"nothing reported", "", {}, 0, {}},
      {"errors all logged in ascending order", "", Bios({100, 3, 5}), 9999,
       {u"Unknown error(3) is detected by BIOS.", u"Unknown error(5) is detected by BIOS.",
        u"Unknown error(100) is detected by BIOS."}},
      {"an error outranks a CRC error", "", Bios({128, 5}), 9999, {u"Unknown error(5) is detected by BIOS."}},
      {"notices pass silently", "", Bios({129, 130, 145, 146, 160}), 0, {}},
      {"CRC error", "", Bios({128, 129}), 1005, {u"CRC error is detected by BIOS."}},
      {"unknown warnings", "", Bios({200, 131, 144}), 9999,
       {u"Unknown warning(131) is detected by BIOS.", u"Unknown warning(200) is detected by BIOS.", kTreatedAsError}},
      {"an unknown warning outranks a CRC error", "", Bios({255, 128}), 9999,
       {u"Unknown warning(255) is detected by BIOS.", kTreatedAsError}},
      {"a CRC error outranks Computrace", "", Bios({144, 128}), 1005, {u"CRC error is detected by BIOS."}},
      {"Computrace differs", "", Bios({144}), 250, {u"Computrace function is different.", kTreatedAsError}},
      {"Computrace permitted", "IgnoreComputrace=1\r\n", Bios({144, 160}), 0,
       {u"Computrace function is different.", u"It is permitted."}},
      {"other kinds are not read here", "", Entries{{1, 0, 1}, {3, 2, 0}, {5, 144, 0}}, 0, {}},
  };
  for (const Case& c : cases) {
    // A fresh harness per row keeps the settings and logged lines of one case out of the next.
    PolicyHarness h(c.settings);
    // Streaming the row name identifies which case failed, since every row shares one test.
    EXPECT_EQ(CheckBiosReportedResults(c.results, h.settings, h.fakes.log), c.code) << c.name;
    EXPECT_EQ(h.Lines(), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace romwright
