// SDL key codes and typed text to PC keys.
#include "platform/window/keys.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kShiftTabScan = 15;
constexpr std::uint8_t kAltDigitScan = 120;  // Alt+1 .. Alt+9, then Alt+0 at 129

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

std::optional<Key> namedKey(SDL_Keycode key, std::uint16_t modifiers) {
  if (key >= SDLK_F1 && key <= SDLK_F10) return extendedKey(static_cast<std::uint8_t>(scan::kF1 + (key - SDLK_F1)));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return asciiKey(kEnterCode);
    case SDLK_ESCAPE: return asciiKey(kEscCode);
    case SDLK_BACKSPACE: return asciiKey(kBackspaceCode);
    case SDLK_TAB: return (modifiers & KMOD_SHIFT) ? extendedKey(kShiftTabScan) : asciiKey(kTabCode);
    case SDLK_UP: return extendedKey(scan::kUp);
    case SDLK_DOWN: return extendedKey(scan::kDown);
    case SDLK_LEFT: return extendedKey(scan::kLeft);
    case SDLK_RIGHT: return extendedKey(scan::kRight);
    case SDLK_HOME: return extendedKey(scan::kHome);
    case SDLK_END: return extendedKey(scan::kEnd);
    case SDLK_PAGEUP: return extendedKey(scan::kPageUp);
    case SDLK_PAGEDOWN: return extendedKey(scan::kPageDown);
    case SDLK_INSERT: return extendedKey(scan::kInsert);
    case SDLK_DELETE: return extendedKey(scan::kDelete);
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

bool pressSwallowsText(SDL_Keycode key, std::uint16_t modifiers) {
  return combinationKey(key, modifiers).has_value();
}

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
