// SPDX-License-Identifier: GPL-3.0-or-later
// SDL key codes and typed text to PC keys.
#include "platform/window/keys.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kAltDigitScan = scan::kAlt1;  // Alt+1 .. Alt+9, then Alt+0 at 129

// The grey keys' PC scan codes: plain (also with Shift), with Ctrl, with Alt.
struct GreyKey {
  SDL_Keycode key;
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<GreyKey, 10> kGreyKeys = {{
    {SDLK_UP, scan::kUp, 141, 152},
    {SDLK_DOWN, scan::kDown, 145, 160},
    {SDLK_LEFT, scan::kLeft, 115, 155},
    {SDLK_RIGHT, scan::kRight, 116, 157},
    {SDLK_HOME, scan::kHome, 119, 151},
    {SDLK_END, scan::kEnd, 117, 159},
    {SDLK_PAGEUP, scan::kPageUp, 132, 153},
    {SDLK_PAGEDOWN, scan::kPageDown, 118, 161},
    {SDLK_INSERT, scan::kInsert, 146, 162},
    {SDLK_DELETE, scan::kDelete, 147, 163},
}};

// The PC's scan codes of the letters A to Z, which Alt+letter gives.
constexpr std::array<std::uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Left Alt only: right Alt is AltGr on many layouts and types text.
bool altHeld(std::uint16_t modifiers) { return (modifiers & KMOD_LALT) != 0; }
bool ctrlHeld(std::uint16_t modifiers) { return (modifiers & KMOD_CTRL) != 0; }
bool isLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }
bool isDigit(SDL_Keycode key) { return key >= SDLK_0 && key <= SDLK_9; }
bool isEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

std::optional<Key> combinationKey(SDL_Keycode key, std::uint16_t modifiers) {
  if (altHeld(modifiers) && isLetter(key)) return extendedKey(kLetterScan[static_cast<std::size_t>(key - SDLK_a)]);
  if (altHeld(modifiers) && isDigit(key))
    return extendedKey(static_cast<std::uint8_t>(key == SDLK_0 ? kAltDigitScan + 9 : kAltDigitScan + (key - SDLK_1)));
  if (ctrlHeld(modifiers) && isLetter(key)) return asciiKey(static_cast<std::uint8_t>(key - SDLK_a + 1));
  return std::nullopt;
}

// Function keys with Shift, Ctrl or Alt have codes of their own, as do the
// grey keys with Ctrl or Alt; a combination the PC keyboard gave no code
// for (Ctrl and Alt together) is a foreign key that matches no choice.
std::optional<Key> namedKey(SDL_Keycode key, std::uint16_t modifiers) {
  const bool alt = altHeld(modifiers), ctrl = ctrlHeld(modifiers), shift = (modifiers & KMOD_SHIFT) != 0;
  const bool foreign = alt && ctrl;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    if (foreign) return extendedKey(scan::kForeign);
    const std::uint8_t base = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : shift ? scan::kShiftF1 : scan::kF1;
    return extendedKey(static_cast<std::uint8_t>(base + (key - SDLK_F1)));
  }
  for (const GreyKey& g : kGreyKeys)
    if (g.key == key) return foreign ? extendedKey(scan::kForeign) : extendedKey(alt ? g.alt : ctrl ? g.ctrl : g.plain);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return asciiKey(kEnterCode);
    case SDLK_ESCAPE: return asciiKey(kEscCode);
    case SDLK_BACKSPACE: return asciiKey(kBackspaceCode);
    case SDLK_TAB: return shift ? extendedKey(scan::kShiftTab) : asciiKey(kTabCode);
    default: return std::nullopt;
  }
}

// One character of UTF-8 from `at`, which moves past it; U+FFFD for a
// malformed sequence.
char32_t nextCharacter(std::string_view s, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(s[at++]);
  int more = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  if (more < 0) return 0xFFFD;
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  for (; more > 0; --more) {
    if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[at++]) & 0x3F);
  }
  return c;
}

}  // namespace

WindowAction windowActionOf(SDL_Keycode key, std::uint16_t modifiers) {
  if (key == SDLK_F11 || (isEnter(key) && (modifiers & KMOD_ALT) != 0)) return WindowAction::ToggleFullScreen;
  if (key == SDLK_F12 || key == SDLK_PRINTSCREEN) return WindowAction::Snapshot;
  return WindowAction::None;
}

std::optional<Key> pcKeyOfKeyPress(SDL_Keycode key, std::uint16_t modifiers) {
  if (const std::optional<Key> k = combinationKey(key, modifiers)) return k;
  return namedKey(key, modifiers);
}

bool pressSwallowsText(SDL_Keycode key, std::uint16_t modifiers) { return combinationKey(key, modifiers).has_value(); }

std::vector<Key> pcKeysOfText(std::string_view utf8) {
  std::vector<Key> keys;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = nextCharacter(utf8, at);
    if (c < 32 || c == 127) continue;  // control keys come from their key press
    if (c < 128) {
      keys.push_back(asciiKey(static_cast<std::uint8_t>(c)));
    } else if (const std::optional<std::uint8_t> code = unicodeToCp437(c)) {
      keys.push_back(asciiKey(*code));
    }
  }
  return keys;
}

}  // namespace platform
