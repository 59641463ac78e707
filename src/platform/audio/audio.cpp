// SPDX-License-Identifier: GPL-3.0-or-later
// Square-wave tones through SDL2 audio.
#include "platform/audio/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr int kWantedRateHz = 44100;
constexpr std::int16_t kAmplitude = 4000;  // of 32767: a speaker, not a siren
// Tones above this are the "rest" of SOUND (32000 Hz) and are not heard.
constexpr double kHighestAudibleHz = 20000.0;

// ALSA and PulseAudio report a missing device on stderr; while the
// terminal is being taken over that text would only garble it.
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0) return;
    saved = ::dup(STDERR_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
};

}  // namespace

std::vector<std::int16_t> synthesizeTone(const Tone& tone, int sampleRateHz, double& phase) {
  if (tone.ticks <= 0.0 || sampleRateHz <= 0) return {};
  const auto samples = static_cast<std::size_t>(std::llround(tone.ticks / kTicksPerSecond * sampleRateHz));
  std::vector<std::int16_t> wave(samples, 0);
  if (tone.frequencyHz <= 0.0 || tone.frequencyHz >= kHighestAudibleHz) return wave;
  const double step = tone.frequencyHz / sampleRateHz;
  for (std::int16_t& s : wave) {
    s = phase < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    phase += step;
    phase -= std::floor(phase);
  }
  return wave;
}

bool openAudio(Audio& audio) {
  QuietStderr quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kWantedRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audio.device = device;
  audio.sampleRateHz = have.freq;
  audio.phase = 0.0;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void queueTone(Audio& audio, const Tone& tone) {
  if (audio.device == 0 || tone.ticks <= 0.0) return;
  // Every tone is kept, however long the queue: a background tune (MB)
  // plays whole while the program goes on, as the PC's did.
  const std::vector<std::int16_t> wave = synthesizeTone(tone, audio.sampleRateHz, audio.phase);
  SDL_QueueAudio(audio.device, wave.data(), static_cast<Uint32>(wave.size() * sizeof(std::int16_t)));
}

std::uint32_t queuedAudioBytes(const Audio& audio) {
  return audio.device == 0 ? 0 : SDL_GetQueuedAudioSize(audio.device);
}

void closeAudio(Audio& audio) {
  if (audio.device == 0) return;
  SDL_CloseAudioDevice(audio.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio.device = 0;
}

}  // namespace platform
