#include "simulator/keyboard/us_keyboard.h"

#include <gtest/gtest.h>

namespace simulator::keyboard {
namespace {

TEST(UsKeyboard, CharactersMapToTheirKeys) {
  const struct {
    char character;
    uint8_t scanCode;
    bool shift;
    uint16_t virtualKey;
  } cases[] = {
      {'1', 0x02, false, '1'}, {'!', 0x02, true, '1'},   {'=', 0x0D, false, 0xBB}, {'q', 0x10, false, 'Q'},
      {'Q', 0x10, true, 'Q'},  {'}', 0x1B, true, 0xDD},  {'a', 0x1E, false, 'A'},  {'~', 0x29, true, 0xC0},
      {'\\', 0x2B, false, 0xDC}, {'z', 0x2C, false, 'Z'}, {'?', 0x35, true, 0xBF}, {' ', 0x39, false, ' '},
  };
  for (const auto& c : cases) {
    const std::optional<KeyStroke> key = KeyFor(c.character);
    ASSERT_TRUE(key) << c.character;
    EXPECT_EQ(key->scanCode, c.scanCode) << c.character;
    EXPECT_EQ(key->shift, c.shift) << c.character;
    EXPECT_EQ(key->virtualKey, c.virtualKey) << c.character;
    EXPECT_EQ(CharacterOf(c.scanCode, c.shift), c.character);
  }
}

TEST(UsKeyboard, NoKeyTypesControlOrNonAsciiCharacters) {
  EXPECT_FALSE(KeyFor('\t'));
  EXPECT_FALSE(KeyFor('\0'));
  EXPECT_FALSE(KeyFor(static_cast<char>(0xE9)));
  EXPECT_EQ(CharacterOf(0x01, false), 0);  // Escape
  EXPECT_EQ(CharacterOf(0x0E, false), 0);  // Backspace
  EXPECT_EQ(CharacterOf(0x36, false), 0);  // right Shift
}

}  // namespace
}  // namespace simulator::keyboard
