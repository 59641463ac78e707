// ncurses key codes and typed characters to PC keys.
#include "platform/terminal/keydecode.h"

#include <curses.h>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kShiftTabScan = 15;
constexpr std::uint8_t kF11Scan = 133, kF12Scan = 134;

std::optional<Key> decodeKeyCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return extendedKey(static_cast<std::uint8_t>(scan::kF1 + (code - KEY_F(1))));
  switch (code) {
    case KEY_ENTER: return asciiKey(kEnterCode);
    case KEY_BACKSPACE: return asciiKey(kBackspaceCode);
    case KEY_F(11): return extendedKey(kF11Scan);
    case KEY_F(12): return extendedKey(kF12Scan);
    case KEY_UP: return extendedKey(scan::kUp);
    case KEY_DOWN: return extendedKey(scan::kDown);
    case KEY_LEFT: return extendedKey(scan::kLeft);
    case KEY_RIGHT: return extendedKey(scan::kRight);
    case KEY_HOME: case KEY_A1: return extendedKey(scan::kHome);
    case KEY_END: case KEY_C1: return extendedKey(scan::kEnd);
    case KEY_PPAGE: case KEY_A3: return extendedKey(scan::kPageUp);
    case KEY_NPAGE: case KEY_C3: return extendedKey(scan::kPageDown);
    case KEY_IC: return extendedKey(scan::kInsert);
    case KEY_DC: return extendedKey(scan::kDelete);
    case KEY_BTAB: return extendedKey(kShiftTabScan);
    default: return std::nullopt;
  }
}

std::optional<Key> decodeCharacter(int ch) {
  switch (ch) {
    case '\r':
    case '\n': return asciiKey(kEnterCode);
    case 127:
    case 8: return asciiKey(kBackspaceCode);
    default: break;
  }
  if (ch < 0) return std::nullopt;
  if (ch < 128) return asciiKey(static_cast<std::uint8_t>(ch));  // control keys keep their code
  if (const std::optional<std::uint8_t> code = unicodeToCp437(static_cast<char32_t>(ch)))
    return asciiKey(*code);
  return std::nullopt;
}

}  // namespace

std::optional<Key> decodeTerminalKey(int value, bool isKeyCode) {
  return isKeyCode ? decodeKeyCode(value) : decodeCharacter(value);
}

}  // namespace platform
