// The US-layout table of printable keys and the BIOS's default scan-code set.
#include "romwright/dialogs/scan_code_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "romwright/dialogs/code_set.h"

namespace romwright {
namespace {

TEST(ScanCodeTableTest, CoversTheFourRowsAndSpaceInOrder) {
  // Expected order: the number row, the top and middle letter rows, the bottom row, then space; 12
  // + 12 + 12 + 11 + 1 = 48 keys.
  std::vector<uint32_t> expected;
  for (uint32_t code = 0x02; code <= 0x0D; ++code) expected.push_back(code);
  for (uint32_t code = 0x10; code <= 0x1B; ++code) expected.push_back(code);
  for (uint32_t code = 0x1E; code <= 0x29; ++code) expected.push_back(code);
  for (uint32_t code = 0x2B; code <= 0x35; ++code) expected.push_back(code);
  expected.push_back(0x39);
  std::vector<uint32_t> actual;
  // Collected in table order, so the comparison also checks the order.
  for (const ScanCodeKey& key : ScanCodeTable()) actual.push_back(key.scanCode);
  EXPECT_EQ(actual, expected);
}

TEST(ScanCodeTableTest, GivesTheUsLayoutCharacters) {
  struct Case {
    uint32_t scanCode;
    char16_t unshifted;
    char16_t shifted;
  };
  const Case cases[] = {
      {0x02, u'1', u'!'}, {0x0B, u'0', u')'}, {0x0D, u'=', u'+'},  {0x10, u'q', u'Q'}, {0x15, u'y', u'Y'},
      {0x1B, u']', u'}'}, {0x28, u'\'', u'"'}, {0x29, u'`', u'~'}, {0x2B, u'\\', u'|'}, {0x2C, u'z', u'Z'},
      {0x35, u'/', u'?'}, {0x39, u' ', u' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterForScanCode(c.scanCode, false), c.unshifted) << c.scanCode;
    EXPECT_EQ(CharacterForScanCode(c.scanCode, true), c.shifted) << c.scanCode;
  }
  // Gaps between rows and codes far past the table (0x95, 0x115) have no character.
  for (uint32_t missing : {0x00u, 0x01u, 0x0Eu, 0x0Fu, 0x1Cu, 0x1Du, 0x2Au, 0x36u, 0x38u, 0x3Au, 0x95u, 0x115u}) {
    EXPECT_FALSE(CharacterForScanCode(missing, false).has_value()) << missing;
  }
}

TEST(CodeSetTest, DefaultScanCodeSetAdmitsTheStatedRanges) {
  std::vector<uint32_t> admitted;
  // All 256 codes are probed, so codes above 127 must be excluded as well.
  for (uint32_t code = 0; code < 256; ++code) {
    if (kDefaultScanCodeSet.Contains(code)) admitted.push_back(code);
  }
  std::vector<uint32_t> expected;
  // Inclusive ranges: 11 + 10 + 9 + 7 = 37 admitted codes.
  for (auto [first, last] : {std::pair{0x01u, 0x0Bu}, {0x10u, 0x19u}, {0x1Eu, 0x26u}, {0x2Cu, 0x32u}}) {
    for (uint32_t code = first; code <= last; ++code) expected.push_back(code);
  }
  EXPECT_EQ(admitted, expected);
}

}  // namespace
}  // namespace romwright
