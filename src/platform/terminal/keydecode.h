// Terminal input to PC keys: what ncurses' wget_wch answers (a character,
// or a key code when it recognised a function or cursor key) as the key a
// PC keyboard gives for it. Pure, so it is tested without a terminal.
#pragma once
#include <optional>

#include "platform/keyboard.h"

namespace platform {

// `value` is the wint_t of wget_wch; `isKeyCode` is true when wget_wch
// answered KEY_CODE_YES. nullopt for input with no PC key (mouse, resize,
// characters outside the PC character set).
std::optional<Key> decodeTerminalKey(int value, bool isKeyCode);

}  // namespace platform
