// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal bytes to PC keys. The sequences are those of xterm and its
// kin (VTE, tmux, konsole, PuTTY), the VT220, rxvt and the Linux console:
//   CSI  = ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E)
//   SS3  = ESC O parameters final
// A modifier parameter m gives the keys held as the bits of m - 1: Shift 1,
// Alt 2, Ctrl 4, Meta 8 (taken as Alt).
#include "platform/terminal/keydecode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr char kEsc = 27;

// --- keys with their PC codes ------------------------------------------------

enum class Named {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  ShiftTab,
  Other
};

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

Modifiers modifiersOf(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// PC scan codes of the grey keys: plain (also with Shift), with Ctrl, with Alt.
struct GreyKey {
  Named key;
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<GreyKey, 10> kGreyKeys = {{
    {Named::Up, scan::kUp, 141, 152},
    {Named::Down, scan::kDown, 145, 160},
    {Named::Left, scan::kLeft, 115, 155},
    {Named::Right, scan::kRight, 116, 157},
    {Named::Home, scan::kHome, 119, 151},
    {Named::End, scan::kEnd, 117, 159},
    {Named::PageUp, scan::kPageUp, 132, 153},
    {Named::PageDown, scan::kPageDown, 118, 161},
    {Named::Insert, scan::kInsert, 146, 162},
    {Named::Delete, scan::kDelete, 147, 163},
}};

// The PC key of a named key with modifiers; a combination the PC keyboard
// gave no code for (Ctrl and Alt together, say) is a foreign key.
// Mend: on DOS every key had its code; here a terminal's sequences are read whole into the PC's
// codes, and keys the PC lacked match nothing (docs/fidelity.md, Keys of a terminal).
Key pcKeyOf(Named key, Modifiers m) {
  if (key == Named::Other || (m.alt && m.ctrl)) return extendedKey(scan::kForeign);
  const int n = static_cast<int>(key);
  if (key <= Named::F10) {
    const std::uint8_t base = m.alt ? scan::kAltF1 : m.ctrl ? scan::kCtrlF1 : m.shift ? scan::kShiftF1 : scan::kF1;
    return extendedKey(static_cast<std::uint8_t>(base + n));
  }
  if (key <= Named::F12) {
    const std::uint8_t base = m.alt ? scan::kAltF11 : m.ctrl ? scan::kCtrlF11 : m.shift ? scan::kShiftF11 : scan::kF11;
    return extendedKey(static_cast<std::uint8_t>(base + n - static_cast<int>(Named::F11)));
  }
  if (key == Named::ShiftTab) return m.alt || m.ctrl ? extendedKey(scan::kForeign) : extendedKey(scan::kShiftTab);
  for (const GreyKey& g : kGreyKeys)
    if (g.key == key) return extendedKey(m.alt ? g.alt : m.ctrl ? g.ctrl : g.plain);
  return extendedKey(scan::kForeign);
}

// --- characters --------------------------------------------------------------

// A typed character: control codes keep their code (raw mode: Ctrl-C is a
// key), CR and LF are Enter, DEL and BS Backspace; NUL and characters
// outside the PC character set give no key.
std::optional<Key> characterKey(char32_t c) {
  switch (c) {
    case U'\r':
    case U'\n': return asciiKey(kEnterCode);
    case 127:
    case 8: return asciiKey(kBackspaceCode);
    case 0: return std::nullopt;
    default: break;
  }
  if (c < 128) return asciiKey(static_cast<std::uint8_t>(c));
  if (const std::optional<std::uint8_t> code = unicodeToCp437(c)) return asciiKey(*code);
  return std::nullopt;
}

// --- parsing -----------------------------------------------------------------

enum class Status { Complete, Incomplete };

struct Parsed {
  Status status = Status::Incomplete;
  std::size_t length = 0;  // bytes used when complete
  std::optional<Key> key;  // none: bytes that are no key (a terminal report, bad UTF-8)
};

Parsed complete(std::size_t length, std::optional<Key> key) { return {Status::Complete, length, key}; }
Parsed incomplete() { return {}; }

// One UTF-8 character at `at`: its length and code point, or a length of 1
// and no code point for a byte that cannot start or continue one.
struct Utf8 {
  Status status = Status::Incomplete;
  std::size_t length = 0;
  std::optional<char32_t> codePoint;
};

Utf8 utf8At(std::string_view s, std::size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {Status::Complete, 1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, value = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, value = lead & 0x07;
  else
    return {Status::Complete, 1, std::nullopt};
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= s.size()) return {};
    const auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return {Status::Complete, i, std::nullopt};
    value = (value << 6) | (next & 0x3F);
  }
  return {Status::Complete, length, value};
}

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// The numbers of a parameter text "1;5": missing ones are 0.
std::vector<int> numbersOf(std::string_view text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    int n = 0;
    std::from_chars(text.data() + start, text.data() + end, n);
    numbers.push_back(n);
    if (end == text.size()) break;
    start = end + 1;
  }
  return numbers;
}

int numberAt(const std::vector<int>& numbers, std::size_t i, int fallback) {
  return i < numbers.size() && numbers[i] != 0 ? numbers[i] : fallback;
}

// The key number of CSI n ~ (VT220 and xterm; 1 and 4 as on the Linux
// console and PuTTY, 7 and 8 as on rxvt).
Named tildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return Named::Home;
    case 2: return Named::Insert;
    case 3: return Named::Delete;
    case 4:
    case 8: return Named::End;
    case 5: return Named::PageUp;
    case 6: return Named::PageDown;
    case 11: return Named::F1;
    case 12: return Named::F2;
    case 13: return Named::F3;
    case 14: return Named::F4;
    case 15: return Named::F5;
    case 17: return Named::F6;
    case 18: return Named::F7;
    case 19: return Named::F8;
    case 20: return Named::F9;
    case 21: return Named::F10;
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return Named::Other;  // F13 and up, Find, Select, ...
  }
}

// The final letter of CSI 1;m X and SS3 X.
std::optional<Named> letterKey(char final) {
  switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    case 'Z': return Named::ShiftTab;
    default: return std::nullopt;
  }
}

// The application keypad of SS3: Enter, the operators and the digits.
std::optional<char> keypadCharacter(char final) {
  if (final == 'M') return '\r';
  if (final == 'X') return '=';
  if (final >= 'j' && final <= 'y') return "*+,-./0123456789"[final - 'j'];
  return std::nullopt;
}

// A key that the kitty and fixterms keyboards send as CSI code ; m u.
std::optional<Key> codePointKey(int codePoint, Modifiers m) {
  const auto c = static_cast<char32_t>(codePoint);
  if (m.alt && !m.ctrl) return altKeyOf(c);
  if (m.ctrl && !m.alt) {
    if (c >= U'a' && c <= U'z') return asciiKey(static_cast<std::uint8_t>(c - U'a' + 1));
    if (c >= U'A' && c <= U'Z') return asciiKey(static_cast<std::uint8_t>(c - U'A' + 1));
    return extendedKey(scan::kForeign);
  }
  if (const std::optional<Key> k = characterKey(c)) return k;
  return extendedKey(scan::kForeign);
}

std::optional<Key> csiKey(std::string_view parameters, std::string_view intermediates, char final) {
  const Key foreign = extendedKey(scan::kForeign);
  // Reports a terminal sends only when asked (we never ask) and the
  // bracketed-paste brackets are no keys.
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '<'))
    return std::nullopt;
  const std::vector<int> n = numbersOf(parameters);
  if (final == '~' && (n[0] == 200 || n[0] == 201)) return std::nullopt;
  if (!intermediates.empty()) {
    // rxvt's Shift with the VT220 keys: CSI n $
    if (intermediates == "$") return pcKeyOf(tildeKey(n[0]), {.shift = true});
    return foreign;
  }
  switch (final) {
    case '~': return pcKeyOf(tildeKey(n[0]), modifiersOf(numberAt(n, 1, 1)));
    case '^': return pcKeyOf(tildeKey(n[0]), {.ctrl = true});                 // rxvt
    case '@': return pcKeyOf(tildeKey(n[0]), {.shift = true, .ctrl = true});  // rxvt
    case 'u': return codePointKey(n[0], modifiersOf(numberAt(n, 1, 1)));
    case 'a': return pcKeyOf(Named::Up, {.shift = true});  // rxvt's Shift with the arrows
    case 'b': return pcKeyOf(Named::Down, {.shift = true});
    case 'c': return pcKeyOf(Named::Right, {.shift = true});
    case 'd': return pcKeyOf(Named::Left, {.shift = true});
    default: break;
  }
  if (const std::optional<Named> key = letterKey(final))
    return pcKeyOf(*key, modifiersOf(n.size() >= 2 ? numberAt(n, 1, 1) : 1));
  return foreign;  // keypad 5 (CSI E), focus, and whatever else a terminal invents
}

std::optional<Key> ss3Key(std::string_view parameters, char final) {
  // Old xterms put the modifier alone (ESC O 5 P is Ctrl-F1), others as
  // ESC O 1 ; 5 P: the modifier is the last number.
  const std::vector<int> n = numbersOf(parameters);
  const Modifiers m = modifiersOf(parameters.empty() ? 1 : numberAt(n, n.size() - 1, 1));
  if (const std::optional<Named> key = letterKey(final)) return pcKeyOf(*key, m);
  if (const std::optional<char> c = keypadCharacter(final)) return characterKey(static_cast<unsigned char>(*c));
  return extendedKey(scan::kForeign);
}

// The sequence after ESC [ or ESC O at `at`: parameters, intermediates and
// the final byte. A byte that cannot belong to it (a control code, a
// second ESC) ends it there as a foreign key; the byte starts anew.
Parsed controlSequence(std::string_view s, std::size_t at, bool isCsi) {
  std::size_t i = at;
  while (i < s.size() && isParameterByte(s[i])) ++i;
  const std::size_t parametersEnd = i;
  while (i < s.size() && isIntermediateByte(s[i])) {
    ++i;
    // rxvt ends Shift+key sequences with '$', an intermediate by the standard.
    if (isCsi && s[i - 1] == '$' && parametersEnd > at) {
      return complete(i, csiKey(s.substr(at, parametersEnd - at), "$", 0));
    }
  }
  if (i == s.size()) return incomplete();
  if (!isFinalByte(s[i])) return complete(i, extendedKey(scan::kForeign));
  const std::string_view parameters = s.substr(at, parametersEnd - at);
  const std::string_view intermediates = s.substr(parametersEnd, i - parametersEnd);
  if (!isCsi) return complete(i + 1, intermediates.empty() ? ss3Key(parameters, s[i]) : extendedKey(scan::kForeign));
  return complete(i + 1, csiKey(parameters, intermediates, s[i]));
}

// What follows an ESC at the start of `s`.
Parsed escapeSequence(std::string_view s) {
  if (s.size() < 2) return incomplete();
  const char second = s[1];
  if (second == kEsc) return complete(1, asciiKey(kEscCode));  // Esc, and the next ESC starts anew
  if (second == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (s.size() >= 3 && s[2] == '[') {
      if (s.size() < 4) return incomplete();
      const char f = s[3];
      return complete(4, f >= 'A' && f <= 'E' ? pcKeyOf(static_cast<Named>(f - 'A'), {}) : extendedKey(scan::kForeign));
    }
    return controlSequence(s, 2, true);
  }
  if (second == 'O') return controlSequence(s, 2, false);
  // Alt with a key: ESC and the key's character.
  const Utf8 c = utf8At(s, 1);
  if (c.status == Status::Incomplete) return incomplete();
  if (!c.codePoint) return complete(1 + c.length, extendedKey(scan::kForeign));
  return complete(1 + c.length, altKeyOf(*c.codePoint));
}

Parsed parseOne(std::string_view s) {
  if (s[0] == kEsc) return escapeSequence(s);
  const Utf8 c = utf8At(s, 0);
  if (c.status == Status::Incomplete) return incomplete();
  return complete(c.length, c.codePoint ? characterKey(*c.codePoint) : std::nullopt);
}

// Takes every complete key from the front of the pending bytes.
void takeComplete(KeyDecoder& d, std::vector<Key>& keys) {
  std::size_t used = 0;
  while (used < d.pending.size()) {
    const Parsed p = parseOne(std::string_view(d.pending).substr(used));
    if (p.status == Status::Incomplete) break;
    if (p.key) keys.push_back(*p.key);
    used += p.length;
  }
  d.pending.erase(0, used);
}

// The delay has passed: what is pending is all there will be.
void endPending(KeyDecoder& d, std::vector<Key>& keys) {
  while (!d.pending.empty()) {
    takeComplete(d, keys);
    if (d.pending.empty()) break;
    const std::string_view s = d.pending;
    if (s[0] != kEsc) {
      d.pending.erase(0, 1);  // the start of a UTF-8 character that never ended
      continue;
    }
    if (s.size() == 1)
      keys.push_back(asciiKey(kEscCode));
    else if (s.size() == 2)
      keys.push_back(altKeyOf(static_cast<unsigned char>(s[1])));  // Alt+O, Alt+[
    else
      keys.push_back(extendedKey(scan::kForeign));  // a sequence cut short
    d.pending.clear();
  }
}

}  // namespace

int escDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  const std::string_view text(value);
  int ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > kLongestEscDelayMs)
    return kDefaultEscDelayMs;
  return ms;
}

std::vector<Key> decodeBytes(KeyDecoder& d, std::string_view bytes, std::int64_t nowMs) {
  std::vector<Key> keys;
  if (bytes.empty()) return keys;
  if (!d.pending.empty() && nowMs - d.lastByteMs >= d.escDelayMs) endPending(d, keys);
  d.pending.append(bytes);
  d.lastByteMs = nowMs;
  takeComplete(d, keys);
  return keys;
}

std::vector<Key> decodeTimeout(KeyDecoder& d, std::int64_t nowMs) {
  std::vector<Key> keys;
  if (!d.pending.empty() && nowMs - d.lastByteMs >= d.escDelayMs) endPending(d, keys);
  return keys;
}

std::int64_t msUntilTimeout(const KeyDecoder& d, std::int64_t nowMs) {
  if (d.pending.empty()) return -1;
  return std::max<std::int64_t>(0, d.lastByteMs + d.escDelayMs - nowMs);
}

}  // namespace platform
