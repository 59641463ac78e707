// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's square wave, and audio that stays silent without a device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"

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
      {"990 Hz for one second", {990, 18.2}, 44100, 1980},   {"chime tone of 3 ticks", {990, 3}, 7269, 326},
      {"800 Hz beep", {800, 4.55, false, true}, 11025, 400}, {"rest of SOUND is silent", {32000, 1}, 2423, 0},
      {"silent part of a note", {0, 1.1375}, 2756, 0},       {"no length", {990, 0}, 0, 0},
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

// A tune of 5 s in the background (MB), queued at once as the program does,
// plays whole: every note reaches the device, the last one included. SDL's
// disk driver writes what the device plays to a file, in real time.
TEST(SpeakerAudio, LongBackgroundTunePlaysEveryNote) {
  const std::string file = ::testing::TempDir() + "vellor-disk-audio-" + std::to_string(::getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Audio audio;
  if (!openAudio(audio)) GTEST_SKIP() << "SDL has no disk audio driver here";
  // Ten quarter notes at tempo 120: 0.5 s each, each sounding 7/8 of it.
  MusicState music;
  const std::vector<Tone> tones = parseTune(music, "MB T120 O4 L4 CDEFGAB O5 CDE");
  double seconds = 0;
  for (const Tone& t : tones) {
    EXPECT_TRUE(t.background);
    seconds += t.ticks / kTicksPerSecond;
    queueTone(audio, t);
  }
  ASSERT_NEAR(seconds, 5.0, 0.01);
  const int rate = audio.sampleRateHz;
  // The device plays in real time: wait until the queue has run dry.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (queuedAudioBytes(audio) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(queuedAudioBytes(audio), 0u) << "the tune did not play out within 30 s";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the device's last buffer
  closeAudio(audio);

  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples;
  for (std::int16_t s = 0; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  std::remove(file.c_str());
  // The sounding stretches, each as (first sample, length): a gap of at
  // least 1/50 s of silence parts two notes.
  std::vector<std::pair<std::size_t, std::size_t>> notes;
  const std::size_t gap = static_cast<std::size_t>(rate / 50);
  std::size_t lastSound = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (notes.empty() || i - lastSound > gap) notes.emplace_back(i, 0);
    notes.back().second = i - notes.back().first + 1;
    lastSound = i;
  }
  ASSERT_EQ(notes.size(), 10u) << "every note of the tune";
  const double noteSeconds = 0.5 * 7 / 8;
  for (const auto& [start, length] : notes) EXPECT_NEAR(static_cast<double>(length) / rate, noteSeconds, 0.01);
  // The last note is the E of octave 5 (octave 3 begins at middle C, so
  // this is the E two octaves above middle C's, 1318.51 Hz): two sign
  // changes a period.
  int changes = 0;
  for (std::size_t i = notes.back().first + 1; i < notes.back().first + notes.back().second; ++i)
    changes += (samples[i] > 0) != (samples[i - 1] > 0);
  EXPECT_NEAR(changes / 2.0 / noteSeconds, 1318.51, 5.0);
}

}  // namespace
}  // namespace platform
