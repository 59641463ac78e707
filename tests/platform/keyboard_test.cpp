// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard model: type-ahead buffer and F7-F10 trapping states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace platform {
namespace {

const Key kF7 = extendedKey(scan::kF7), kF8 = extendedKey(scan::kF8), kF9 = extendedKey(scan::kF9),
          kF10 = extendedKey(scan::kF10);

TEST(Keyboard, BufferHoldsFifteenKeysAndTheRestWaitInOrder) {
  Keyboard kb;
  for (int i = 0; i < 26; ++i) EXPECT_TRUE(deliverKey(kb, asciiKey(static_cast<std::uint8_t>('a' + i))));
  EXPECT_EQ(kb.typeAhead.size(), 15u);  // the BIOS buffer is the PC's
  EXPECT_EQ(kb.waiting.size(), 11u);
  EXPECT_EQ(peekKey(kb), asciiKey('a'));
  EXPECT_EQ(takeKey(kb), asciiKey('a'));
  EXPECT_EQ(kb.typeAhead.size(), 15u) << "a waiting key moves up as the buffer empties";
  EXPECT_TRUE(deliverKey(kb, asciiKey('!')));  // behind the waiting ones, never before them
  std::string rest;
  while (auto k = takeKey(kb)) rest.push_back(static_cast<char>(k->code));
  EXPECT_EQ(rest, "bcdefghijklmnopqrstuvwxyz!");
  EXPECT_EQ(keysTypedAhead(kb), 0u);
}

TEST(Keyboard, OverflowOnlyBeyondTheWaitingQueue) {
  Keyboard kb;
  for (std::size_t i = 0; i < kTypeAheadSize + kWaitingKeysSize; ++i) ASSERT_TRUE(deliverKey(kb, asciiKey('k')));
  EXPECT_FALSE(deliverKey(kb, asciiKey('z')));  // dropped: the overflow beep
  EXPECT_EQ(keysTypedAhead(kb), kTypeAheadSize + kWaitingKeysSize);
  takeKey(kb);
  EXPECT_TRUE(deliverKey(kb, asciiKey('z')));  // room again
}

TEST(Keyboard, DiscardEmptiesTheBufferAndTheWaitingQueueOnly) {
  Keyboard kb;
  setTrap(kb, 0, TrapState::Held);
  for (int i = 0; i < 20; ++i) deliverKey(kb, asciiKey('x'));
  deliverKey(kb, kF7);
  discardTypeAhead(kb);
  EXPECT_FALSE(peekKey(kb));
  EXPECT_EQ(keysTypedAhead(kb), 0u);
  EXPECT_TRUE(kb.pending[0]);
}

TEST(Keyboard, TrappedKeyIsTrappedAsItArrivesBehindWaitingKeys) {
  Keyboard kb;
  setTrap(kb, 2, TrapState::On);  // F9
  for (int i = 0; i < 40; ++i) deliverKey(kb, asciiKey('p'));
  EXPECT_TRUE(deliverKey(kb, kF9));
  EXPECT_EQ(takePendingTrap(kb), 2) << "served before the keys typed ahead of it are read";
  int read = 0;
  while (auto k = takeKey(kb)) {
    EXPECT_EQ(*k, asciiKey('p'));
    ++read;
  }
  EXPECT_EQ(read, 40);
}

TEST(Keyboard, TrapIndexOnlyForF7ToF10) {
  EXPECT_EQ(trapIndexOf(kF7), 0);
  EXPECT_EQ(trapIndexOf(kF10), 3);
  EXPECT_EQ(trapIndexOf(extendedKey(scan::kF6)), -1);
  EXPECT_EQ(trapIndexOf(extendedKey(scan::kUp)), -1);
  // 'A' is 65 like F7's scan code, but an ordinary key.
  EXPECT_EQ(trapIndexOf(asciiKey(65)), -1);
}

struct TrapCase {
  const char* what;
  TrapState stateAtPress;
  TrapState stateWhenServed;
  bool queued;            // the press went into the buffer
  bool servedAfterwards;  // takePendingTrap answers it in the second state
};

TEST(Keyboard, TrappingStates) {
  const TrapCase cases[] = {
      {"off: an ordinary key", TrapState::Off, TrapState::Off, true, false},
      {"on: served at once", TrapState::On, TrapState::On, false, true},
      {"held: remembered, served when switched on", TrapState::Held, TrapState::On, false, true},
      {"held: not served while still held", TrapState::Held, TrapState::Held, false, false},
      {"on, then off: the press is forgotten", TrapState::On, TrapState::Off, false, false},
      {"held, then off: the press is forgotten", TrapState::Held, TrapState::Off, false, false},
      {"off at the press, on later: nothing pending", TrapState::Off, TrapState::On, true, false},
  };
  for (const TrapCase& c : cases) {
    Keyboard kb;
    setTrap(kb, 2, c.stateAtPress);  // F9
    deliverKey(kb, kF9);
    EXPECT_EQ(peekKey(kb) == kF9, c.queued) << c.what;
    if (c.stateAtPress == TrapState::Held) {
      EXPECT_FALSE(takePendingTrap(kb)) << c.what;
    }
    setTrap(kb, 2, c.stateWhenServed);
    EXPECT_EQ(takePendingTrap(kb) == std::optional<int>(2), c.servedAfterwards) << c.what;
    EXPECT_FALSE(takePendingTrap(kb)) << c.what << ": served twice";
  }
}

TEST(Keyboard, PendingTrapsAreServedInF7ToF10OrderOncePerPress) {
  Keyboard kb;
  for (int i = 0; i < kTrapKeys; ++i) setTrap(kb, i, TrapState::Held);
  deliverKey(kb, kF10);
  deliverKey(kb, kF8);
  deliverKey(kb, kF8);  // a second press before serving is one event
  deliverKey(kb, kF7);
  deliverKey(kb, asciiKey('q'));
  for (int i = 0; i < kTrapKeys; ++i) setTrap(kb, i, TrapState::On);
  std::vector<int> served;
  while (auto t = takePendingTrap(kb)) served.push_back(*t);
  EXPECT_EQ(served, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(takeKey(kb), asciiKey('q'));
  EXPECT_FALSE(takeKey(kb));
}

TEST(Keyboard, TrappedKeyIsNotDroppedWhenBufferIsFull) {
  Keyboard kb;
  for (int i = 0; i < 15; ++i) deliverKey(kb, asciiKey('a'));
  setTrap(kb, 1, TrapState::On);
  EXPECT_TRUE(deliverKey(kb, kF8));
  EXPECT_EQ(takePendingTrap(kb), 1);
}

}  // namespace
}  // namespace platform
