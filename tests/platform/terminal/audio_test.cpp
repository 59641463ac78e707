// The speaker's square wave, and audio that stays silent without a device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/terminal/audio.h"

namespace platform {
namespace {

int signChanges(const std::vector<std::int16_t>& w) {
  int changes = 0;
  for (std::size_t i = 1; i < w.size(); ++i) changes += (w[i] > 0) != (w[i - 1] > 0);
  return changes;
}

struct WaveCase {
  const char* what;
  Tone tone;
  std::size_t samples;  // at 44100 Hz
  int signChanges;      // two per period
};

TEST(SpeakerWave, SquareWaveOfTheToneForItsLength) {
  const WaveCase cases[] = {
      {"990 Hz for one second", {990, 18.2}, 44100, 1980},
      {"chime tone of 3 ticks", {990, 3}, 7269, 326},
      {"800 Hz beep", {800, 4.55, false, true}, 11025, 400},
      {"rest of SOUND is silent", {32000, 1}, 2423, 0},
      {"silent part of a note", {0, 1.1375}, 2756, 0},
      {"no length", {990, 0}, 0, 0},
  };
  for (const WaveCase& c : cases) {
    double phase = 0;
    const std::vector<std::int16_t> w = synthesizeTone(c.tone, 44100, phase);
    EXPECT_EQ(w.size(), c.samples) << c.what;
    EXPECT_NEAR(signChanges(w), c.signChanges, 1) << c.what;
    if (c.signChanges == 0) {
      for (std::int16_t s : w) ASSERT_EQ(s, 0) << c.what;
    }
  }
}

TEST(SpeakerWave, PhaseCarriesFromToneToTone) {
  double phase = 0;
  const std::vector<std::int16_t> a = synthesizeTone({441, 18.2 / 882}, 44100, phase);  // 50 samples
  EXPECT_NEAR(phase, 0.5, 1e-9);
  const std::vector<std::int16_t> b = synthesizeTone({441, 18.2 / 882}, 44100, phase);
  EXPECT_GT(a.front(), 0);
  EXPECT_LT(b.front(), 0);  // the second tone goes on in the lower half-period
}

TEST(SpeakerAudio, NoDeviceMeansSilenceNotFailure) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio audio;
  EXPECT_FALSE(openAudio(audio));
  queueTone(audio, {990, 3});
  closeAudio(audio);
  EXPECT_EQ(audio.device, 0u);
}

}  // namespace
}  // namespace platform
