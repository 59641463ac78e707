// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated PC: a deterministic model of screen, keyboard, timer,
// speaker, clock and files, plus the host (a presenter or a test script)
// that shows it to a person and feeds keys in.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace platform {

struct Pc;

// The backend: a table of functions, as a presenter or the headless test
// host fills it. Nothing in the model calls the terminal directly.
struct Host {
  // Show the model now (copy screen and cursor out). May be empty.
  std::function<void(const Pc&)> present;
  // Wait at most `timeoutMs` (< 0: without limit) for input and deliver any
  // keys that arrive with keyFromUser. Returns at once when a key arrives.
  // Never busy-waits.
  std::function<void(Pc&, std::int64_t timeoutMs)> waitInput;
  // Milliseconds of a monotonic clock (virtual in tests).
  std::function<std::int64_t()> monotonicMs;
  // Host UTC as Unix milliseconds (virtual in tests).
  std::function<std::int64_t()> utcNowMs;
  // A tone to sound. Foreground tones are then waited for by the model.
  std::function<void(const Tone&)> sound;
  // Ring the presenter's bell (the terminal bell, which many terminals show
  // as a flash; a window flashes). May be empty.
  std::function<void()> bell;
  // True when tones are heard (an audio device is open). Empty: silent.
  std::function<bool()> canSound;
};

struct Pc {
  TextScreen screen;
  Keyboard keyboard;
  Speaker speaker;
  Clock clock;
  DosFiles files;
  Host host;
  // The key that closing the window stands for while the program waits
  // where it is set (the main menu sets Esc); when none is set, closing
  // the window ends the program as SIGTERM does.
  std::optional<Key> closeKey;
  // Lines to be written again once the presenter has given the screen back
  // (DOS left the halt's text on the screen; a terminal's alternate screen
  // takes it away).
  std::vector<std::string> lastWords;
};

// --- keyboard services ---
// The one entry point of every presenter for a key the user typed, in the
// order typed: trapped F7-F10 set their flags at once, other keys join the
// type-ahead (the BIOS buffer, then the waiting queue). A key beyond the
// waiting queue is dropped with the overflow beep, the presenter's bell.
void keyFromUser(Pc& pc, Key k);
// INKEY$: deliver what input is waiting, take one key if any; no waiting.
std::optional<Key> pollKey(Pc& pc);
// Wait until a key is in the queue and take it (presents the screen first).
Key waitKey(Pc& pc);
// Wait up to `seconds`; return true as soon as a key is queued, leaving it
// in the queue (it is not consumed).
bool waitForKeyOrTimeout(Pc& pc, double seconds);
// Deliver pending input without waiting, so trapped keys set their flags.
void pumpInput(Pc& pc);

// --- timer and speaker ---
// SOUND f, ticks: logged and sounded; the program waits for its length.
void playTone(Pc& pc, double frequencyHz, double ticks);
// BEEP: the standard beep (logged, sounded, and the presenter's bell).
void beep(Pc& pc);
// A warning the user must not miss (the error beep calls it before its
// tones): where the host cannot sound tones, its bell rings instead.
void bellWhenSilent(Pc& pc);
// PLAY music: the tones of parseTune, logged and sounded; waits for them
// unless the tune is in the background (MB).
void playMusic(Pc& pc, std::string_view music);
// Wait without a key ending it.
void sleepMs(Pc& pc, std::int64_t ms);

// --- clock ---
CivilTime pcClockNow(const Pc& pc);  // host UTC + offset
// DATE$ = "mm-dd-yy" or "mm-dd-yyyy"; TIME$ = "hh:mm:ss". False (clock
// unchanged) when the text is not a valid date or time.
bool setPcDate(Pc& pc, std::string_view mmddyy);
bool setPcTime(Pc& pc, std::string_view hhmmss);
std::string dateString(const Pc& pc);  // DATE$: "mm-dd-yyyy"
std::string timeString(const Pc& pc);  // TIME$: "hh:mm:ss"

// Show the model through the host (no-op without a presenter).
void present(const Pc& pc);

}  // namespace platform
