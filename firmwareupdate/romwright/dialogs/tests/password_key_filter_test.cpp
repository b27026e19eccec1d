// The password field's filters as tables of (message, keys, mode) -> what happens.
#include "romwright/dialogs/password_key_filter.h"

#include <gtest/gtest.h>

namespace romwright {
namespace {

constexpr uintptr_t kVirtualKeyZ = 0x5A;  // the key labelled Z; on a German layout at scan code 0x15
constexpr uintptr_t kVirtualKeyC = 0x43;
constexpr uintptr_t kVirtualKey2 = 0x32;
constexpr uintptr_t kVirtualKeyReturn = 0x0D;
constexpr uint32_t kWmKeyUp = 0x0101;

// Packs the scan code into bits 16 and up and the repeat count into the low bits, as in a key
// message's lParam; KeyBits(0x15, 1) is 0x150001.
intptr_t KeyBits(uint32_t scanCode, uint32_t repeat) { return static_cast<intptr_t>(scanCode << 16 | repeat); }
// Key-down messages here always carry a repeat count of 1.
EditMessage KeyDown(uintptr_t virtualKey, uint32_t scanCode) { return {kWmKeyDown, virtualKey, KeyBits(scanCode, 1)}; }
// The default repeat is 1; a repeat of 0 is what marks a character posted by the key-down filter.
EditMessage Char(uintptr_t character, uint32_t scanCode, uint32_t repeat = 1) {
  return {kWmChar, character, KeyBits(scanCode, repeat)};
}

// Expected result for a message the filter lets through with wParam and lParam as they came.
FilterResult Passed(const EditMessage& m) { return {FilterAction::PassUnchanged, m.wParam, m.lParam}; }
FilterResult Changed(uintptr_t character, intptr_t lParam) { return {FilterAction::PassChanged, character, lParam}; }
// Posted characters carry repeat 0, which the character filter later recognises and sets back to
// 1.
FilterResult Posted(char16_t character, uint32_t scanCode) {
  return {FilterAction::PostCharacter, character, KeyBits(scanCode, 0)};
}
// Swallowed results carry zero wParam and lParam, so comparisons require those to be zero as well.
const FilterResult kSwallowed{FilterAction::Swallow, 0, 0};
const FilterResult kBeeped{FilterAction::SwallowWithBeep, 0, 0};

// Every character from 1 to 127 except "q".
CodeSet128 AllButQ() {
  // Bit n of the 16 bytes stands for character n; all 128 bits are set, then character 0 and "q"
  // are cleared.
  CodeSet128 set;
  set.bytes.fill(0xFF);
  set.bytes[0] &= 0xFE;
  // "q" is 113: byte 113 / 8 = 14, bit 113 % 8 = 1, so that byte is masked with 0xFD.
  set.bytes['q' / 8] &= static_cast<uint8_t>(~(1u << ('q' % 8)));
  return set;
}

constexpr KeyState kNoKeys{};
constexpr KeyState kShift{.shift = true};
constexpr KeyState kCtrl{.ctrl = true};
constexpr KeyState kAltGr{.ctrl = true, .alt = true};
constexpr KeyState kAlt{.alt = true};
constexpr KeyState kCapsLock{.capsLock = true};
constexpr KeyState kShiftCapsLock{.shift = true, .capsLock = true};

TEST(KeyFilterTest, KeyDownEntersTheCharacterOfTheScanCodeTable) {
  // Three contexts: German layout flag with key translation, no layout flag, and character mode,
  // where key-downs are left alone.
  KeyFilterContext german{.layoutFlag = true, .characterMode = false, .allowedCharacters = AllButQ()};
  KeyFilterContext english{.layoutFlag = false, .characterMode = false, .allowedCharacters = AllButQ()};
  KeyFilterContext characters{.layoutFlag = true, .characterMode = true, .allowedCharacters = AllButQ()};
  struct Case {
    const char* name;
    EditMessage message;
    KeyState keys;
    // Held by reference; the three contexts above outlive the case array.
    const KeyFilterContext& context;
    FilterResult expected;
  };
  // The result depends on the scan code, not the virtual key: 0x15 gives "y" from the US table.
  // Ctrl alone, or Ctrl+Alt without the layout flag, passes as a shortcut. A scan code with no
  // table entry, or whose character is not allowed ("q" at 0x10), passes unchanged.
  const Case cases[] = {
      {"German Z key types y", KeyDown(kVirtualKeyZ, 0x15), kNoKeys, german, Posted(u'y', 0x15)},
      {"Caps Lock shifts letters", KeyDown(kVirtualKeyZ, 0x15), kCapsLock, german, Posted(u'Y', 0x15)},
      {"Caps Lock undoes Shift", KeyDown(kVirtualKeyZ, 0x15), kShiftCapsLock, german, Posted(u'y', 0x15)},
      {"AltGr translates alike", KeyDown(kVirtualKeyZ, 0x15), kAltGr, german, Posted(u'y', 0x15)},
      {"Shift on the digit row", KeyDown(kVirtualKey2, 0x03), kShift, english, Posted(u'@', 0x03)},
      {"Caps Lock leaves digits", KeyDown(kVirtualKey2, 0x03), kCapsLock, english, Posted(u'2', 0x03)},
      {"Ctrl alone is a shortcut", KeyDown(kVirtualKeyC, 0x2E), kCtrl, german, Passed(KeyDown(kVirtualKeyC, 0x2E))},
      {"Ctrl+Alt needs the layout flag", KeyDown(kVirtualKeyZ, 0x15), kAltGr, english,
       Passed(KeyDown(kVirtualKeyZ, 0x15))},
      {"key without a character", KeyDown(kVirtualKeyReturn, 0x1C), kNoKeys, english,
       Passed(KeyDown(kVirtualKeyReturn, 0x1C))},
      {"character not allowed", KeyDown(0x51, 0x10), kNoKeys, english, Passed(KeyDown(0x51, 0x10))},
      {"character mode leaves keys", KeyDown(kVirtualKeyZ, 0x15), kNoKeys, characters,
       Passed(KeyDown(kVirtualKeyZ, 0x15))},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterKey(c.message, c.keys, c.context), c.expected) << c.name;
}

TEST(KeyFilterTest, CharacterMessagesPassOnlyWhenPostedOrAllowed) {
  // The same allowed set in both contexts, so only the mode differs between the two halves of the
  // table.
  KeyFilterContext keys{.layoutFlag = false, .characterMode = false, .allowedCharacters = AllButQ()};
  KeyFilterContext characters{.layoutFlag = false, .characterMode = true, .allowedCharacters = AllButQ()};
  struct Case {
    const char* name;
    EditMessage message;
    const KeyFilterContext& context;
    FilterResult expected;
  };
  // In key mode every character not posted by the filter (repeat non-zero) is swallowed, even a
  // blank, except the backspace control character. In character mode the 128-bit set decides, so
  // 0xE9 and 0x3B1 fall outside it.
  const Case cases[] = {
      {"posted by key-down", Char(u'y', 0x15, 0), keys, Changed(u'y', KeyBits(0x15, 1))},
      {"typed through the layout", Char(u'z', 0x15, 1), keys, kSwallowed},
      {"typed blank", Char(u' ', 0x39, 1), keys, kSwallowed},
      {"backspace", Char(0x08, 0x0E, 1), keys, Passed(Char(0x08, 0x0E, 1))},
      {"allowed character", Char(u'a', 0x1E), characters, Passed(Char(u'a', 0x1E))},
      {"character not allowed", Char(u'q', 0x10), characters, kSwallowed},
      {"e acute", Char(0xE9, 0x28), characters, kSwallowed},
      {"above 255", Char(0x3B1, 0x1E), characters, kSwallowed},
      {"blank", Char(u' ', 0x39), characters, Passed(Char(u' ', 0x39))},
      {"control character", Char(0x08, 0x0E), characters, Passed(Char(0x08, 0x0E))},
  };
  // The modifier state is held at none for every case here.
  for (const Case& c : cases) EXPECT_EQ(FilterKey(c.message, kNoKeys, c.context), c.expected) << c.name;
}

TEST(KeyFilterTest, PasteIsSwallowedAndOtherMessagesPass) {
  // Both modes are run: paste is swallowed and key-up passes unchanged either way.
  for (bool characterMode : {false, true}) {
    KeyFilterContext context{.layoutFlag = false, .characterMode = characterMode, .allowedCharacters = AllButQ()};
    EXPECT_EQ(FilterKey({kWmPaste, 0, 0}, kNoKeys, context), kSwallowed);
    const EditMessage keyUp{kWmKeyUp, kVirtualKeyZ, KeyBits(0x15, 1)};
    EXPECT_EQ(FilterKey(keyUp, kNoKeys, context), Passed(keyUp));
  }
}

// The character entered is the scan code plus 32, so "a" at 0x1E becomes 0x3E, whatever the shift
// state.
TEST(ScanCodeFilterTest, EntersScanCodePlus32ForEachAllowedKey) {
  CodeSet128 everything;
  everything.bytes.fill(0xFF);
  struct Case {
    const char* name;
    EditMessage message;
    KeyState keys;
    // A pointer, so nullptr can stand for a scan-code set not yet known.
    const CodeSet128* allowed;
    FilterResult expected;
  };
  // Shifted digit-row keys beep even with every code allowed (0x0A), while shifted minus at 0x0C
  // passes. Alt, codes of 0x80 and above, and an unknown set beep too. Backspace and key-down
  // messages pass regardless.
  const Case cases[] = {
      {"letter", Char(u'a', 0x1E), kNoKeys, &kDefaultScanCodeSet, Changed(0x1E + 32, KeyBits(0x1E, 1))},
      {"shifted letter", Char(u'A', 0x1E), kShift, &kDefaultScanCodeSet, Changed(0x1E + 32, KeyBits(0x1E, 1))},
      {"digit", Char(u'1', 0x02), kNoKeys, &kDefaultScanCodeSet, Changed(0x02 + 32, KeyBits(0x02, 1))},
      {"shifted digit", Char(u'@', 0x03), kShift, &kDefaultScanCodeSet, kBeeped},
      {"shifted last digit", Char(u'(', 0x0A), kShift, &everything, kBeeped},
      {"shifted minus", Char(u'_', 0x0C), kShift, &everything, Changed(0x0C + 32, KeyBits(0x0C, 1))},
      {"Alt held", Char(u'a', 0x1E), kAlt, &kDefaultScanCodeSet, kBeeped},
      {"not in the set", Char(u'-', 0x0C), kNoKeys, &kDefaultScanCodeSet, kBeeped},
      {"scan code 0x80 and above", Char(u'a', 0x9E), kNoKeys, &everything, kBeeped},
      {"set unknown", Char(u'a', 0x1E), kNoKeys, nullptr, kBeeped},
      {"backspace", Char(0x08, 14), kAlt, &kDefaultScanCodeSet, Passed(Char(0x08, 14))},
      {"key-down", KeyDown(0x41, 0x1E), kAlt, nullptr, Passed(KeyDown(0x41, 0x1E))},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterScanCode(c.message, c.keys, c.allowed), c.expected) << c.name;
}

}  // namespace
}  // namespace romwright
