// The keyboard model: the BIOS type-ahead buffer and F7-F10 event trapping.
#include "platform/keyboard.h"

namespace platform {

int trapIndexOf(Key k) {
  if (!isExtended(k) || k.scan < scan::kF7 || k.scan > scan::kF10) return -1;
  return k.scan - scan::kF7;
}

bool deliverKey(Keyboard& kb, Key k) {
  const int trapped = trapIndexOf(k);
  if (trapped >= 0 && kb.trap[static_cast<std::size_t>(trapped)] != TrapState::Off) {
    // A trapped key never reaches the buffer; a second press before the
    // first is served is the same single event.
    kb.pending[static_cast<std::size_t>(trapped)] = true;
    return true;
  }
  if (kb.typeAhead.size() >= kTypeAheadSize) return false;
  kb.typeAhead.push_back(k);
  return true;
}

std::optional<Key> takeKey(Keyboard& kb) {
  if (kb.typeAhead.empty()) return std::nullopt;
  const Key k = kb.typeAhead.front();
  kb.typeAhead.pop_front();
  return k;
}

std::optional<Key> peekKey(const Keyboard& kb) {
  if (kb.typeAhead.empty()) return std::nullopt;
  return kb.typeAhead.front();
}

void discardTypeAhead(Keyboard& kb) { kb.typeAhead.clear(); }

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
