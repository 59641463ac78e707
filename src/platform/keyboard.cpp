// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard model: the BIOS type-ahead buffer and F7-F10 event trapping.
#include "platform/keyboard.h"

#include <string_view>

namespace platform {

Key altKeyOf(char32_t character) {
  // Scan codes of the letter keys in keyboard order: QWERTYUIOP from 16,
  // ASDFGHJKL from 30, ZXCVBNM from 44.
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  if (character >= U'A' && character <= U'Z') character += U'a' - U'A';
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t at = character < 128 ? kRows[r].find(static_cast<char>(character)) : std::string_view::npos;
    if (at != std::string_view::npos) return extendedKey(static_cast<std::uint8_t>(kRowStart[r] + at));
  }
  if (character >= U'1' && character <= U'9')
    return extendedKey(static_cast<std::uint8_t>(scan::kAlt1 + (character - U'1')));
  if (character == U'0') return extendedKey(scan::kAlt1 + 9);
  if (character == U'-') return extendedKey(scan::kAlt1 + 10);
  if (character == U'=') return extendedKey(scan::kAlt1 + 11);
  return extendedKey(scan::kForeign);
}

int trapIndexOf(Key k) {
  if (!isExtended(k) || k.scan < scan::kF7 || k.scan > scan::kF10) return -1;
  return k.scan - scan::kF7;
}

// Mend: on DOS the BIOS buffer's 15 keys were all; here keys beyond them wait in the platform's
// queue, so a paste arrives whole (docs/fidelity.md, Type-ahead).
bool deliverKey(Keyboard& kb, Key k) {
  const int trapped = trapIndexOf(k);
  if (trapped >= 0 && kb.trap[static_cast<std::size_t>(trapped)] != TrapState::Off) {
    // A trapped key never reaches the buffer; a second press before the
    // first is served is the same single event.
    kb.pending[static_cast<std::size_t>(trapped)] = true;
    return true;
  }
  // Keys keep their order: once one waits, every later one waits too.
  if (kb.waiting.empty() && kb.typeAhead.size() < kTypeAheadSize) {
    kb.typeAhead.push_back(k);
    return true;
  }
  if (kb.waiting.size() >= kWaitingKeysSize) return false;
  kb.waiting.push_back(k);
  return true;
}

std::optional<Key> takeKey(Keyboard& kb) {
  if (kb.typeAhead.empty()) return std::nullopt;
  const Key k = kb.typeAhead.front();
  kb.typeAhead.pop_front();
  if (!kb.waiting.empty()) {
    kb.typeAhead.push_back(kb.waiting.front());
    kb.waiting.pop_front();
  }
  return k;
}

std::optional<Key> peekKey(const Keyboard& kb) {
  if (kb.typeAhead.empty()) return std::nullopt;
  return kb.typeAhead.front();
}

void discardTypeAhead(Keyboard& kb) {
  kb.typeAhead.clear();
  kb.waiting.clear();
}

std::size_t keysTypedAhead(const Keyboard& kb) { return kb.typeAhead.size() + kb.waiting.size(); }

void setTrap(Keyboard& kb, int index, TrapState state) {
  if (index < 0 || index >= kTrapKeys) return;
  const auto i = static_cast<std::size_t>(index);
  kb.trap[i] = state;
  if (state == TrapState::Off) kb.pending[i] = false;
}

std::optional<int> takePendingTrap(Keyboard& kb) {
  for (int index = 0; index < kTrapKeys; ++index) {
    const auto i = static_cast<std::size_t>(index);
    if (kb.trap[i] == TrapState::On && kb.pending[i]) {
      kb.pending[i] = false;
      return index;
    }
  }
  return std::nullopt;
}

}  // namespace platform
