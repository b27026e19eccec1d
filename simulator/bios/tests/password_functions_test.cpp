// The BIOS's password functions through packets as the driver hands them over.
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// Zero-terminated text, as the character check request carries it.
Bytes Text(std::string_view text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// State reads kMF030B. CheckCharacters sends the words 1, 0x8000 and 0x8000, then the zero-ended
// text. CheckKeys sends 0x8000, then the scan codes and a 0 end. Both return only the status byte.
class PasswordFunctionsTest : public BiosFixture {
 protected:
  Bytes State() { return Call(kMF030B, Le16(0), 32); }
  uint8_t CheckCharacters(std::string_view text) {
    return Call(kMF030D, Join({Le16(1), Le16(0x8000), Le16(0x8000), Text(text)}), 8)[0];
  }
  uint8_t CheckKeys(const Bytes& scanCodes) {
    return Call(kMF0307, Join({Le16(0x8000), scanCodes, Bytes{0}}), 8)[0];
  }
};

// Bytes 12 to 27 of the state form a 128-bit set of allowed characters. Bytes 0 to 3 are zero and
// byte 15 is 0x7F, so bits 32 to 126 are set: the printable ASCII range. Word 28 is 0 when no
// password is set.
TEST_F(PasswordFunctionsTest, TheDefaultMachineHasNoPasswordAndTakesPrintableCharacters) {
  Make();
  const Bytes state = State();
  EXPECT_EQ(state[0], 0);
  EXPECT_EQ(Slice(state, 10, 2), Le16(0x8000));
  EXPECT_EQ(Slice(state, 12, 16), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(Slice(state, 28, 2), Le16(0));
  EXPECT_EQ(Call(kMF0305, Le16(0x8000), 74)[0], 2);
  EXPECT_EQ(Call(kMF0120, Join({Le16(0), Le16(0), Le16(0), Le16(8192)}), 16 + 8192)[0], 0);
  EXPECT_EQ(Call(kMF0308, {}, 24)[0], 1);
  const Bytes information = Call(kMF0304, {}, 18);
  EXPECT_EQ(information[0], 0);
  EXPECT_EQ(Slice(information, 8, 2), Le16(12));
  EXPECT_EQ(Slice(information, 16, 2), Le16(64));
}

// With lockAfter 2, "pass1" (wrong case) and then "x" each give 0x82. The right password in
// between resets the count. The second wrong try in a row, "y", gives 5, and after that even the
// right password gives 5. State word 28 moves from 0x22 to 0x23.
TEST_F(PasswordFunctionsTest, WrongCharacterPasswordsLockAfterTheLimitAndTheRightOneThenFails) {
  Make({{"passwords", {{"supervisor", "Pass1"}, {"user", "u"}, {"lockAfter", 2}, {"characterMode", false}}}});
  EXPECT_EQ(Slice(State(), 28, 2), Le16(0x22));
  EXPECT_EQ(Call(kMF0120, Join({Le16(0), Le16(0), Le16(0), Le16(8192)}), 16 + 8192)[0], 1);
  EXPECT_EQ(CheckCharacters("pass1"), 0x82);
  EXPECT_EQ(CheckCharacters("Pass1"), 0);  // a right one starts the count again
  EXPECT_EQ(CheckCharacters("x"), 0x82);
  EXPECT_EQ(CheckCharacters("y"), 5);
  EXPECT_EQ(CheckCharacters("Pass1"), 5);
  EXPECT_EQ(Slice(State(), 28, 2), Le16(0x23));
  EXPECT_EQ(Call(kMF030F, Join({Le16(3), Le16(0x8000), Le16(0)}), 8)[0], 0);

  // Only the five checks and the kMF030F call are recorded, not the State or kMF0120 reads. The
  // recorded text lacks the zero end.
  const std::vector<PasswordCall> calls = bios_->passwordCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].function, kMF030D);
  EXPECT_EQ(calls[0].text, (Bytes{'p', 'a', 's', 's', '1'}));
  EXPECT_EQ(calls[4].status, 5);
  EXPECT_EQ(calls[5].function, kMF030F);
  EXPECT_EQ(calls[5].word10, 0x8000);
  EXPECT_EQ(calls[5].word12, 0);
}

// Legacy mode compares keys, not characters, and lockAfter 0 never locks. The set returned by
// kMF0308 holds the configured scan codes as bits: 0x0C covers 2 and 3, byte 3's 0x40 is bit 30
// (0x1E), and byte 6's 0x01 is bit 48 (0x30).
TEST_F(PasswordFunctionsTest, ALegacyBiosComparesScanCodesOfTheKeys) {
  Make({{"passwords",
         {{"legacy", true}, {"supervisor", "Ab1"}, {"lockAfter", 0}, {"scanCodes", {2, 3, "0x1E", 0x30}}}}});
  EXPECT_EQ(State()[0], 0xFF);
  EXPECT_EQ(Call(kMF0305, Le16(0x8000), 74)[0], 0);
  const Bytes set = Call(kMF0308, {}, 24);
  EXPECT_EQ(set[0], 0);
  EXPECT_EQ(Slice(set, 8, 8), (Bytes{0x0C, 0, 0, 0x40, 0, 0, 0x01, 0}));
  EXPECT_EQ(CheckKeys({0x1E, 0x30, 0x02}), 0);  // A (Shift is not a key of its own), b, 1
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CheckKeys({0x1E}), 1);  // never locks
  EXPECT_EQ(bios_->passwordCalls().back().text, Bytes{0x1E});
}

// With both passwords locked, state word 28 reads 0x33. Even the right password answers the
// configured lockStatus, 0x81.
TEST_F(PasswordFunctionsTest, ALockedPasswordAnswersTheLockStatus) {
  Make({{"passwords", {{"supervisor", "a"}, {"supervisorLocked", true}, {"userLocked", true}, {"lockStatus", "0x81"}}}});
  EXPECT_EQ(Slice(State(), 28, 2), Le16(0x33));
  EXPECT_EQ(CheckCharacters("a"), 0x81);
}

// Each bad member is refused with its path, down to the array index for a scan code. The cases are
// a tab in a legacy password, a non-ASCII byte in the allowed characters, a scan code of 200, and
// an unknown member name.
TEST(PasswordConfig, BadMembersAreRefusedWithTheirPath) {
  const struct {
    json passwords;
    const char* error;
  } cases[] = {
      {{{"legacy", true}, {"supervisor", "a\tb"}}, "/bios/passwords/supervisor: a character no key types"},
      {{{"allowedCharacters", "ab\xC3\xA9"}}, "/bios/passwords/allowedCharacters: characters 1 to 127 only"},
      {{{"scanCodes", {1, 200}}}, "/bios/passwords/scanCodes/1: scan codes below 128 only"},
      {{{"supervisorLock", true}}, "/bios/passwords/supervisorLock: unknown member"},
  };
  for (const auto& c : cases) {
    BiosConfig config;
    std::string error;
    EXPECT_FALSE(ParseBiosConfig({{"bios", {{"passwords", c.passwords}}}}, config, error)) << c.passwords.dump();
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace simulator::bios::testing
