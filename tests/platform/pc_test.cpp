// SPDX-License-Identifier: GPL-3.0-or-later
// The timed services of the PC on the headless host: key waits, pauses,
// tones and tunes, all on virtual time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/headless.h"

namespace platform {
namespace {

constexpr double kRestHz = 32000.0;

struct PcFixture : ::testing::Test {
  HeadlessPc h{std::filesystem::temp_directory_path()};
  int presented = 0;
  void SetUp() override {
    h.pc.host.present = [this](const Pc&) { ++presented; };
  }
  std::int64_t elapsed(std::int64_t since) const { return h.monotonicMs - since; }
};

std::int64_t ticksMs(double ticks) { return std::llround(ticks * 1000.0 / 18.2); }

TEST_F(PcFixture, WaitKeyPresentsAndTakesTheNextKey) {
  h.type("p");
  h.press(extendedKey(scan::kF1));
  EXPECT_EQ(waitKey(h.pc), asciiKey('p'));
  EXPECT_EQ(waitKey(h.pc), extendedKey(scan::kF1));
  EXPECT_GE(presented, 2);
}

TEST_F(PcFixture, WaitKeyWithEmptyScriptFailsWithTheScreen) {
  printText(h.pc.screen, "WAITING HERE");
  try {
    waitKey(h.pc);
    FAIL() << "waitKey returned";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("WAITING HERE"), std::string::npos);
  }
}

TEST_F(PcFixture, WaitKeyLetsIdleTimePassFirst) {
  h.idle(2500);
  h.type("\r");
  const std::int64_t t0 = h.monotonicMs;
  EXPECT_EQ(waitKey(h.pc), asciiKey(kEnterCode));
  EXPECT_EQ(elapsed(t0), 2500);
}

struct PauseCase {
  const char* what;
  std::int64_t idleBeforeKeyMs;  // -1: no key in the script
  bool keyAlreadyQueued;
  double pauseSeconds;
  bool wantKey;
  std::int64_t wantElapsedMs;
};

TEST_F(PcFixture, PauseEndsAtAKeyAndLeavesItQueued) {
  const PauseCase cases[] = {
      {"key during the pause", 1000, false, 3, true, 1000}, {"key at once", 0, false, 3, true, 0},
      {"key already typed ahead", -1, true, 3, true, 0},    {"no key: the full pause", -1, false, 3, false, 3000},
      {"key after the pause", 5000, false, 3, false, 3000}, {"fraction of a second", -1, false, 0.5, false, 500},
  };
  for (const PauseCase& c : cases) {
    HeadlessPc pc{std::filesystem::temp_directory_path()};
    if (c.idleBeforeKeyMs >= 0) {
      pc.idle(c.idleBeforeKeyMs);
      pc.type("x");
    }
    if (c.keyAlreadyQueued) pc.typeAhead("x");
    const std::int64_t t0 = pc.monotonicMs;
    EXPECT_EQ(waitForKeyOrTimeout(pc.pc, c.pauseSeconds), c.wantKey) << c.what;
    EXPECT_EQ(pc.monotonicMs - t0, c.wantElapsedMs) << c.what;
    EXPECT_EQ(peekKey(pc.pc.keyboard).has_value(), c.wantKey) << c.what;
    if (c.wantKey) {
      EXPECT_EQ(waitKey(pc.pc), asciiKey('x')) << c.what << ": the key is read afterwards";
    }
  }
}

TEST_F(PcFixture, TrappedKeyDoesNotEndAPause) {
  setTrap(h.pc.keyboard, 0, TrapState::Held);
  h.idle(100);
  h.press(extendedKey(scan::kF7));
  const std::int64_t t0 = h.monotonicMs;
  EXPECT_FALSE(waitForKeyOrTimeout(h.pc, 1));
  EXPECT_EQ(elapsed(t0), 1000);
  EXPECT_TRUE(h.pc.keyboard.pending[0]);
}

TEST_F(PcFixture, PollKeyTakesWhatArrivedWithoutWaiting) {
  EXPECT_FALSE(pollKey(h.pc));
  h.type("ab");
  EXPECT_EQ(pollKey(h.pc), asciiKey('a'));
  EXPECT_EQ(pollKey(h.pc), asciiKey('b'));
  EXPECT_FALSE(pollKey(h.pc));
}

TEST_F(PcFixture, PumpInputFeedsTrappedKeys) {
  setTrap(h.pc.keyboard, 3, TrapState::On);
  h.press(extendedKey(scan::kF10));
  pumpInput(h.pc);
  EXPECT_EQ(takePendingTrap(h.pc.keyboard), 3);
  EXPECT_FALSE(peekKey(h.pc.keyboard));
}

// SOUND calls of the menu chime and the error beep: logged in order,
// each waited for.
struct SoundSequence {
  const char* name;
  std::vector<std::pair<double, double>> calls;  // (Hz, ticks)
};

TEST_F(PcFixture, SoundCallsAreLoggedAndWaitedFor) {
  std::vector<std::pair<double, double>> errorBeep;
  for (int i = 0; i < 8; ++i) {
    errorBeep.push_back({990, 1});
    errorBeep.push_back({kRestHz, 1});
  }
  const SoundSequence sequences[] = {
      {"menu chime", {{990, 3}, {kRestHz, 1}, {990, 1}, {kRestHz, 1}, {990, 4}}},
      {"error beep", errorBeep},
      {"F9 click", {{1800, 1}}},
  };
  for (const SoundSequence& s : sequences) {
    HeadlessPc pc{std::filesystem::temp_directory_path()};
    const std::int64_t t0 = pc.monotonicMs;
    std::int64_t wantMs = 0;
    for (auto [hz, ticks] : s.calls) {
      playTone(pc.pc, hz, ticks);
      wantMs += ticksMs(ticks);
    }
    ASSERT_EQ(pc.pc.speaker.log.size(), s.calls.size()) << s.name;
    for (std::size_t i = 0; i < s.calls.size(); ++i) {
      EXPECT_EQ(pc.pc.speaker.log[i], (Tone{s.calls[i].first, s.calls[i].second, false, false}))
          << s.name << " tone " << i;
    }
    EXPECT_EQ(pc.sounded, pc.pc.speaker.log) << s.name;
    EXPECT_EQ(pc.monotonicMs - t0, wantMs) << s.name;
  }
}

TEST_F(PcFixture, KeysTypedDuringAToneAreKept) {
  h.type("yq");
  playTone(h.pc, 990, 4);
  EXPECT_EQ(waitKey(h.pc), asciiKey('y'));
  EXPECT_EQ(waitKey(h.pc), asciiKey('q'));
}

TEST_F(PcFixture, BeepIsTheStandardBeep) {
  const std::int64_t t0 = h.monotonicMs;
  beep(h.pc);
  ASSERT_EQ(h.pc.speaker.log.size(), 1u);
  EXPECT_EQ(h.pc.speaker.log[0].frequencyHz, 800.0);
  EXPECT_NEAR(h.pc.speaker.log[0].ticks, 18.2 / 4, 1e-12);
  EXPECT_TRUE(h.pc.speaker.log[0].standardBeep);
  EXPECT_EQ(elapsed(t0), 250);
  EXPECT_EQ(h.bells, 1) << "the standard beep also rings the presenter's bell";
}

struct BellCase {
  const char* what;
  bool hostCanSound;
  int wantBells;
};

TEST_F(PcFixture, WarningRingsTheBellOnlyWhereNoToneIsHeard) {
  const BellCase cases[] = {{"no audio device", false, 1}, {"tones are heard", true, 0}};
  for (const BellCase& c : cases) {
    h.bells = 0;
    h.pc.host.canSound = [&c] { return c.hostCanSound; };
    bellWhenSilent(h.pc);
    EXPECT_EQ(h.bells, c.wantBells) << c.what;
  }
}

TEST_F(PcFixture, KeysBeyondTheWaitingQueueRingTheOverflowBell) {
  for (std::size_t i = 0; i < kTypeAheadSize + kWaitingKeysSize; ++i) keyFromUser(h.pc, asciiKey('k'));
  EXPECT_EQ(h.bells, 0);
  keyFromUser(h.pc, asciiKey('k'));
  EXPECT_EQ(h.bells, 1);
  EXPECT_EQ(keysTypedAhead(h.pc.keyboard), kTypeAheadSize + kWaitingKeysSize);
}

TEST_F(PcFixture, ForegroundTunesWaitBackgroundTunesDoNot) {
  std::int64_t t0 = h.monotonicMs;
  playMusic(h.pc, "L3 O2 G L5 A L4 GFED L2 C");
  std::int64_t want = 0;
  for (const Tone& t : h.pc.speaker.log) want += ticksMs(t.ticks);
  EXPECT_EQ(elapsed(t0), want);
  EXPECT_EQ(h.pc.speaker.log.size(), 14u);

  t0 = h.monotonicMs;
  playMusic(h.pc, "MB O2 A8D8G8A8");
  EXPECT_EQ(elapsed(t0), 0);
  ASSERT_EQ(h.pc.speaker.log.size(), 22u);
  EXPECT_TRUE(h.pc.speaker.log.back().background);
  EXPECT_EQ(h.sounded.size(), 22u);
  // A8 sets only its own note's length: L2 of the first tune stays.
  EXPECT_EQ(h.pc.speaker.music.length, 2);
  EXPECT_TRUE(h.pc.speaker.music.background);
}

TEST_F(PcFixture, SleepPassesTimeAndCollectsKeys) {
  h.idle(300);
  h.type("k");
  const std::int64_t t0 = h.monotonicMs;
  sleepMs(h.pc, 1000);
  EXPECT_EQ(elapsed(t0), 1000);
  EXPECT_EQ(takeKey(h.pc.keyboard), asciiKey('k'));
}

TEST(PcWithoutHost, TimedWaitsStillEndAndKeyWaitsRefuse) {
  Pc pc;
  EXPECT_FALSE(waitForKeyOrTimeout(pc, 0.01));
  EXPECT_THROW(waitKey(pc), std::logic_error);
  deliverKey(pc.keyboard, asciiKey('a'));
  EXPECT_EQ(waitKey(pc), asciiKey('a'));
}

}  // namespace
}  // namespace platform
