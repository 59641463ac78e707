// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's script semantics and virtual clocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless.h"

namespace platform {
namespace {

struct HeadlessFixture : ::testing::Test {
  HeadlessPc h{std::filesystem::temp_directory_path()};
};

TEST_F(HeadlessFixture, StartsWithABlankScreenAndTheDefaultClock) {
  EXPECT_EQ(charAt(h.pc.screen, 1, 1), ' ');
  EXPECT_EQ(attributeAt(h.pc.screen, 25, 80), 0x07);
  EXPECT_EQ(dateString(h.pc), "04-15-1990");
  EXPECT_EQ(timeString(h.pc), "12:30:00");
  EXPECT_EQ(h.pc.files.workDir, std::filesystem::temp_directory_path());
}

TEST_F(HeadlessFixture, TypedBytesBecomeKeysInOrder) {
  h.type("Ab\r\x1b\b");
  const Key want[] = {asciiKey('A'), asciiKey('b'), asciiKey(kEnterCode), asciiKey(kEscCode), asciiKey(kBackspaceCode)};
  for (const Key& k : want) EXPECT_EQ(waitKey(h.pc), k);
}

TEST_F(HeadlessFixture, TypeAheadIsQueuedBeforeTheScript) {
  h.type("s");
  h.typeAhead("t");
  EXPECT_EQ(peekKey(h.pc.keyboard), asciiKey('t'));
  EXPECT_EQ(waitKey(h.pc), asciiKey('t'));
  EXPECT_EQ(waitKey(h.pc), asciiKey('s'));
}

TEST_F(HeadlessFixture, OneKeyArrivesPerWait) {
  h.type("xyz");
  pumpInput(h.pc);
  EXPECT_EQ(h.pc.keyboard.typeAhead.size(), 1u);
  EXPECT_EQ(h.script.size(), 2u);
}

TEST_F(HeadlessFixture, PollsLetTimePassThroughIdleItems) {
  h.pollStepMs = 10;
  h.idle(25);
  h.type("q");
  int polls = 0;
  std::optional<Key> k;
  while (!(k = pollKey(h.pc))) ++polls;
  EXPECT_EQ(*k, asciiKey('q'));
  EXPECT_EQ(polls, 3);  // 10 + 10 + 5 ms of idle time
  EXPECT_EQ(h.monotonicMs, 25);
}

TEST_F(HeadlessFixture, EndlessPollingWithAnEmptyScriptEnds) {
  h.exhaustedAfterMs = 5000;
  h.pollStepMs = 1;
  printText(h.pc.screen, "TRACKING");
  try {
    while (true) pollKey(h.pc);
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("TRACKING"), std::string::npos);
  }
  EXPECT_GT(h.monotonicMs, 5000);
  EXPECT_LT(h.monotonicMs, 5010);
}

TEST_F(HeadlessFixture, VirtualClocksMoveTogether) {
  h.setUtc({1999, 12, 31, 23, 59, 58, 0});
  const std::int64_t mono0 = h.monotonicMs;
  h.idle(3000);
  h.type("a");
  waitKey(h.pc);
  EXPECT_EQ(h.monotonicMs - mono0, 3000);
  EXPECT_EQ(dateString(h.pc), "01-01-2000");
  EXPECT_EQ(timeString(h.pc), "00:00:01");
}

TEST_F(HeadlessFixture, TrappedKeysInTheScriptSetTheirFlag) {
  setTrap(h.pc.keyboard, 2, TrapState::Held);
  h.press(extendedKey(scan::kF9));
  h.type("\x1b");
  EXPECT_EQ(waitKey(h.pc), asciiKey(kEscCode));
  EXPECT_TRUE(h.pc.keyboard.pending[2]);
}

}  // namespace
}  // namespace platform
