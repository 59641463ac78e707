// SPDX-License-Identifier: GPL-3.0-or-later
// SDL keyboard events to PC keys: what SDL reports for a pressed key (its
// key code and the modifiers held) or for typed text, as the keys a PC
// keyboard gives, and the keys the window keeps for itself. Pure, so it is
// tested without a display.
#pragma once
#include <SDL2/SDL_keycode.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

// Keys the window serves itself and never passes on to the program.
enum class WindowAction { None, ToggleFullScreen, Snapshot };

// F11 and Alt+Enter toggle full screen; F12 and Print Screen take a snapshot.
WindowAction windowActionOf(SDL_Keycode key, std::uint16_t modifiers);

// The PC key of a key press that gives no text: function, cursor and
// editing keys, Esc, Enter, Backspace, Tab, Ctrl+letter (codes 1-26) and
// Alt+letter or Alt+digit (0 and the PC's scan code). Keys that type text
// answer nothing here: their text event brings them.
std::optional<Key> pcKeyOfKeyPress(SDL_Keycode key, std::uint16_t modifiers);

// True when the press is an Alt or Ctrl combination whose text event (X11
// sends one for Alt+letter) must be dropped, since the press gave the key.
bool pressSwallowsText(SDL_Keycode key, std::uint16_t modifiers);

// The PC keys of typed text (UTF-8): one per character the PC character
// set has; other characters are dropped.
std::vector<Key> pcKeysOfText(std::string_view utf8);

}  // namespace platform
