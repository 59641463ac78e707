// SPDX-License-Identifier: GPL-3.0-or-later
// SDL key presses and typed text as PC keys, and the keys the window keeps.
#include <gtest/gtest.h>

#include "platform/window/keys.h"

namespace platform {
namespace {

TEST(WindowKeys, KeyPressesGiveThePcKeysTheTerminalGives) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t modifiers;
    std::optional<Key> pc;
  };
  for (const Case& c : {
           Case{SDLK_F1, 0, extendedKey(scan::kF1)},
           Case{SDLK_F7, 0, extendedKey(scan::kF7)},
           Case{SDLK_F10, KMOD_LSHIFT, extendedKey(scan::kShiftF1 + 9)},
           Case{SDLK_F2, KMOD_LCTRL, extendedKey(scan::kCtrlF1 + 1)},
           Case{SDLK_F1, KMOD_LALT, extendedKey(scan::kAltF1)},
           Case{SDLK_F1, KMOD_LALT | KMOD_LCTRL, extendedKey(scan::kForeign)},
           Case{SDLK_LEFT, KMOD_LCTRL, extendedKey(115)},
           Case{SDLK_HOME, KMOD_LALT, extendedKey(151)},
           Case{SDLK_TAB, KMOD_LSHIFT, extendedKey(scan::kShiftTab)},
           Case{SDLK_UP, 0, extendedKey(scan::kUp)},
           Case{SDLK_PAGEDOWN, 0, extendedKey(scan::kPageDown)},
           Case{SDLK_DELETE, 0, extendedKey(scan::kDelete)},
           Case{SDLK_ESCAPE, 0, asciiKey(kEscCode)},
           Case{SDLK_RETURN, 0, asciiKey(kEnterCode)},
           Case{SDLK_KP_ENTER, 0, asciiKey(kEnterCode)},
           Case{SDLK_BACKSPACE, 0, asciiKey(kBackspaceCode)},
           Case{SDLK_TAB, 0, asciiKey(kTabCode)},
           Case{SDLK_a, KMOD_LALT, extendedKey(30)},
           Case{SDLK_g, KMOD_LALT, extendedKey(34)},
           Case{SDLK_z, KMOD_LALT, extendedKey(44)},
           Case{SDLK_1, KMOD_LALT, extendedKey(120)},
           Case{SDLK_0, KMOD_LALT, extendedKey(129)},
           Case{SDLK_c, KMOD_LCTRL, asciiKey(3)},
           Case{SDLK_a, 0, std::nullopt},          // typed text brings it
           Case{SDLK_a, KMOD_RALT, std::nullopt},  // AltGr types text
           Case{SDLK_F11, 0, std::nullopt},
           Case{SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
       }) {
    EXPECT_EQ(pcKeyOfKeyPress(c.key, c.modifiers), c.pc) << "key " << c.key << " mod " << c.modifiers;
  }
}

TEST(WindowKeys, OnlyAltAndCtrlCombinationsSwallowTheirTextEvent) {
  EXPECT_TRUE(pressSwallowsText(SDLK_x, KMOD_LALT));
  EXPECT_TRUE(pressSwallowsText(SDLK_x, KMOD_RCTRL));
  EXPECT_FALSE(pressSwallowsText(SDLK_x, 0));
  EXPECT_FALSE(pressSwallowsText(SDLK_F1, KMOD_LALT));
}

TEST(WindowKeys, TypedTextGivesOneKeyPerPcCharacter) {
  const std::vector<Key> keys = pcKeysOfText("g Z\xC3\x84\xE2\x82\xAC\xC2\xB0");  // "g ZÄ€°"
  EXPECT_EQ(keys, (std::vector<Key>{asciiKey('g'), asciiKey(' '), asciiKey('Z'), asciiKey(142), asciiKey(248)}));
  EXPECT_TRUE(pcKeysOfText("\xC3").empty());  // a cut sequence
}

TEST(WindowKeys, TheWindowKeepsFullScreenAndSnapshotKeysForItself) {
  EXPECT_EQ(windowActionOf(SDLK_F11, 0), WindowAction::ToggleFullScreen);
  EXPECT_EQ(windowActionOf(SDLK_RETURN, KMOD_LALT), WindowAction::ToggleFullScreen);
  EXPECT_EQ(windowActionOf(SDLK_F12, 0), WindowAction::Snapshot);
  EXPECT_EQ(windowActionOf(SDLK_PRINTSCREEN, 0), WindowAction::Snapshot);
  EXPECT_EQ(windowActionOf(SDLK_RETURN, 0), WindowAction::None);
  EXPECT_EQ(windowActionOf(SDLK_F10, 0), WindowAction::None);
}

}  // namespace
}  // namespace platform
