// SPDX-License-Identifier: GPL-3.0-or-later
// The services of the emulated PC that involve time: reading keys, timed
// waits, tones. Every wait goes through host.waitInput with a timeout, so
// the program never spins, and keys typed meanwhile are collected.
#include "platform/pc.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

std::int64_t nowMs(const Pc& pc) { return pc.host.monotonicMs ? pc.host.monotonicMs() : monotonicMs(); }

void waitForInput(Pc& pc, std::int64_t timeoutMs) {
  if (pc.host.waitInput) {
    pc.host.waitInput(pc, timeoutMs);
    return;
  }
  // Without a host nothing can arrive: a timed wait just sleeps, a wait
  // without limit could never end.
  if (timeoutMs < 0) throw std::logic_error("waiting for a key without an input host");
  std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

std::int64_t ticksToMs(double ticks) { return std::llround(ticks * 1000.0 / kTicksPerSecond); }

// Waits `ms` of the monotonic clock, collecting keys meanwhile.
void waitFor(Pc& pc, std::int64_t ms) {
  if (ms <= 0) return;
  const std::int64_t deadline = nowMs(pc) + ms;
  for (std::int64_t left = ms; left > 0; left = deadline - nowMs(pc)) waitForInput(pc, left);
}

void sound(Pc& pc, const Tone& tone) {
  pc.speaker.log.push_back(tone);
  if (pc.host.sound) pc.host.sound(tone);
}

void ringBell(Pc& pc) {
  if (pc.host.bell) pc.host.bell();
}

}  // namespace

void keyFromUser(Pc& pc, Key k) {
  if (!deliverKey(pc.keyboard, k)) ringBell(pc);
}

void pumpInput(Pc& pc) {
  if (pc.host.waitInput) pc.host.waitInput(pc, 0);
}

std::optional<Key> pollKey(Pc& pc) {
  pumpInput(pc);
  return takeKey(pc.keyboard);
}

Key waitKey(Pc& pc) {
  present(pc);
  while (true) {
    if (const std::optional<Key> k = takeKey(pc.keyboard)) return *k;
    waitForInput(pc, -1);
  }
}

bool waitForKeyOrTimeout(Pc& pc, double seconds) {
  present(pc);
  const std::int64_t deadline = nowMs(pc) + std::llround(seconds * 1000.0);
  while (true) {
    if (peekKey(pc.keyboard)) return true;
    const std::int64_t left = deadline - nowMs(pc);
    if (left <= 0) return false;
    waitForInput(pc, left);
  }
}

void playTone(Pc& pc, double frequencyHz, double ticks) {
  sound(pc, Tone{frequencyHz, ticks, false, false});
  present(pc);
  waitFor(pc, ticksToMs(ticks));
}

void beep(Pc& pc) {
  sound(pc, Tone{kBeepFrequencyHz, kBeepTicks, false, true});
  ringBell(pc);
  present(pc);
  waitFor(pc, ticksToMs(kBeepTicks));
}

// Mend: on DOS the speaker was always there; here without an audio device the terminal's bell
// rings for the error beep and BEEP (docs/fidelity.md, Sound without a device).
void bellWhenSilent(Pc& pc) {
  if (!pc.host.canSound || !pc.host.canSound()) ringBell(pc);
}

void playMusic(Pc& pc, std::string_view music) {
  const std::vector<Tone> tones = parseTune(pc.speaker.music, music);
  bool presented = false;
  for (const Tone& tone : tones) {
    sound(pc, tone);
    if (tone.background) continue;  // MB: the program goes on while it sounds
    if (!presented) {
      present(pc);
      presented = true;
    }
    waitFor(pc, ticksToMs(tone.ticks));
  }
}

void sleepMs(Pc& pc, std::int64_t ms) {
  present(pc);
  waitFor(pc, ms);
}

void present(const Pc& pc) {
  if (pc.host.present) pc.host.present(pc);
}

}  // namespace platform
