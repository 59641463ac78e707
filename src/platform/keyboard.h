// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard: a type-ahead queue of keys, each one code or two codes
// (0 + scan code for function, cursor and other extended keys), and the
// event trapping of F7 to F10 (ON KEY(n) ... KEY(n) ON/STOP/OFF).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

struct Key {
  std::uint8_t code = 0;  // ASCII / CP437 code; 0 means an extended key
  std::uint8_t scan = 0;  // scan code of an extended key (code == 0)
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr bool isExtended(Key k) { return k.code == 0; }
constexpr Key asciiKey(std::uint8_t c) { return Key{c, 0}; }
constexpr Key extendedKey(std::uint8_t scan) { return Key{0, scan}; }

// Scan codes of the extended keys (second code after 0).
namespace scan {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                       kF10 = 68;
constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                       kPageDown = 81, kInsert = 82, kDelete = 83;
constexpr std::uint8_t kShiftTab = 15, kF11 = 133, kF12 = 134;
// Shift, Ctrl and Alt with F1 (F2 to F10 follow on), with F11 (F12 next).
constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr std::uint8_t kShiftF11 = 135, kCtrlF11 = 137, kAltF11 = 139;
// Alt with the digits 1 to 9 and 0 (then - and =).
constexpr std::uint8_t kAlt1 = 120;
// A key of the terminal that the PC keyboard did not have: no scan code
// of the PC uses it, so it matches no choice anywhere.
constexpr std::uint8_t kForeign = 255;
}  // namespace scan

// The PC's extended key for Alt with a letter (either case); kForeign for
// any other character.
Key altKeyOf(char32_t character);

constexpr std::uint8_t kEnterCode = 13, kEscCode = 27, kBackspaceCode = 8, kTabCode = 9;

// KEY(n) ON: trapped, served at once; STOP (held): trapped, remembered and
// served when switched on again; OFF: an ordinary key in the queue.
enum class TrapState { Off, On, Held };

constexpr int kTrapKeys = 4;                                        // F7, F8, F9, F10 in that order
constexpr int kTrapF7 = 0, kTrapF8 = 1, kTrapF9 = 2, kTrapF10 = 3;  // their trap indexes: KEY(7) to KEY(10)
int trapIndexOf(Key k);                                             // 0-3 for F7-F10, -1 otherwise

struct Keyboard {
  std::deque<Key> typeAhead;  // the BIOS buffer: at most kTypeAheadSize keys
  // Keys the user typed faster than the program reads them (a paste, a
  // slow screen): they wait here, in order, and move into the BIOS buffer
  // as it empties. On the PC nobody typed that fast; in a terminal a paste
  // delivers a whole line at once.
  std::deque<Key> waiting;
  std::array<TrapState, kTrapKeys> trap{TrapState::Off, TrapState::Off, TrapState::Off, TrapState::Off};
  std::array<bool, kTrapKeys> pending{};  // a trapped press not yet served
};

constexpr std::size_t kTypeAheadSize = 15;      // the BIOS buffer
constexpr std::size_t kWaitingKeysSize = 4096;  // the platform's queue behind it

// A key arriving from the user: a trapped F7-F10 sets its pending flag at
// once, every other key joins the BIOS buffer, or the waiting queue behind
// it when the buffer is full. False when both are full and the key was
// dropped (the overflow beep: see keyArrived in pc.h).
bool deliverKey(Keyboard& kb, Key k);
std::optional<Key> takeKey(Keyboard& kb);        // remove the oldest key; a waiting one moves up
std::optional<Key> peekKey(const Keyboard& kb);  // look without removing
// Forgets every key typed ahead: the BIOS buffer and the waiting queue.
void discardTypeAhead(Keyboard& kb);
std::size_t keysTypedAhead(const Keyboard& kb);  // in the buffer and waiting
// KEY(n) ON/STOP/OFF for index 0-3 (F7-F10). Off forgets a remembered press.
void setTrap(Keyboard& kb, int index, TrapState state);
// Pending presses of keys that are ON, in F7..F10 order, cleared as taken.
// Held and Off keys keep (or have no) pending flag.
std::optional<int> takePendingTrap(Keyboard& kb);

}  // namespace platform
