// Terminal input to PC keys, without a terminal.
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/terminal/keydecode.h"

namespace platform {
namespace {

struct DecodeCase {
  const char* what;
  int value;
  bool isKeyCode;
  std::optional<Key> want;
};

TEST(KeyDecoder, TerminalInputToPcKeys) {
  const DecodeCase cases[] = {
      {"letter", 'p', false, asciiKey('p')},
      {"capital", 'R', false, asciiKey('R')},
      {"digit", '7', false, asciiKey('7')},
      {"blank", ' ', false, asciiKey(' ')},
      {"carriage return", '\r', false, asciiKey(13)},
      {"line feed", '\n', false, asciiKey(13)},
      {"keypad Enter", KEY_ENTER, true, asciiKey(13)},
      {"Backspace as DEL", 127, false, asciiKey(8)},
      {"Backspace as BS", 8, false, asciiKey(8)},
      {"Backspace key code", KEY_BACKSPACE, true, asciiKey(8)},
      {"Esc", 27, false, asciiKey(27)},
      {"Tab", '\t', false, asciiKey(9)},
      {"Shift-Tab", KEY_BTAB, true, extendedKey(15)},
      {"Ctrl-C is a key in raw mode", 3, false, asciiKey(3)},
      {"F1", KEY_F(1), true, extendedKey(59)},
      {"F7", KEY_F(7), true, extendedKey(65)},
      {"F9", KEY_F(9), true, extendedKey(67)},
      {"F10", KEY_F(10), true, extendedKey(68)},
      {"F11", KEY_F(11), true, extendedKey(133)},
      {"F12", KEY_F(12), true, extendedKey(134)},
      {"Up", KEY_UP, true, extendedKey(72)},
      {"Down", KEY_DOWN, true, extendedKey(80)},
      {"Left", KEY_LEFT, true, extendedKey(75)},
      {"Right", KEY_RIGHT, true, extendedKey(77)},
      {"Home", KEY_HOME, true, extendedKey(71)},
      {"End", KEY_END, true, extendedKey(79)},
      {"PgUp", KEY_PPAGE, true, extendedKey(73)},
      {"PgDn", KEY_NPAGE, true, extendedKey(81)},
      {"Ins", KEY_IC, true, extendedKey(82)},
      {"Del", KEY_DC, true, extendedKey(83)},
      {"keypad Home", KEY_A1, true, extendedKey(71)},
      {"umlaut in the PC set", 0xE4, false, asciiKey(0x84)},
      {"sharp s", 0xDF, false, asciiKey(0xE1)},
      {"euro sign has no PC code", 0x20AC, false, std::nullopt},
      {"resize is no key", KEY_RESIZE, true, std::nullopt},
      {"mouse is no key", KEY_MOUSE, true, std::nullopt},
      {"F13 has no PC key", KEY_F(13), true, std::nullopt},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(decodeTerminalKey(c.value, c.isKeyCode), c.want) << c.what;
}

TEST(KeyDecoder, KeyCodesAreNotMistakenForCharacters) {
  // KEY_F(1) is 265 and KEY_DOWN 258: as characters they would be other keys.
  EXPECT_NE(decodeTerminalKey(KEY_DOWN, true), decodeTerminalKey(KEY_DOWN, false));
  // 'A' and F7's scan code are both 65.
  EXPECT_EQ(decodeTerminalKey('A', false), asciiKey(65));
}

}  // namespace
}  // namespace platform
