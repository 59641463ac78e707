// SPDX-License-Identifier: GPL-3.0-or-later
// The PC speaker through SDL2's audio subsystem (no window): tones as a
// square wave. Without an audio device everything here is silent and
// nothing fails.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/speaker.h"

namespace platform {

struct Audio {
  std::uint32_t device = 0;  // SDL_AudioDeviceID; 0: no device, silence
  int sampleRateHz = 0;
  double phase = 0.0;  // of the square wave, in periods, kept from tone to tone
};

// The samples of one tone (signed 16-bit mono at `sampleRateHz`): a square
// wave, or silence for 0 Hz and for the inaudible "rest" tones of SOUND.
// `phase` carries on from tone to tone so joined tones do not click.
std::vector<std::int16_t> synthesizeTone(const Tone& tone, int sampleRateHz, double& phase);

// Opens the default output device; false (and silence) when there is none.
bool openAudio(Audio& audio);
// Bytes of sound queued and not yet played (0 without a device).
std::uint32_t queuedAudioBytes(const Audio& audio);
// Queues a tone after those still sounding, every one of them; never waits.
void queueTone(Audio& audio, const Tone& tone);
void closeAudio(Audio& audio);

}  // namespace platform
