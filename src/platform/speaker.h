// SPDX-License-Identifier: GPL-3.0-or-later
// The PC timer and speaker: tones measured in timer ticks and the music
// notation of BASIC's PLAY statement, parsed into an exact tone list.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr double kTicksPerSecond = 18.2;              // PC timer: 1193180 Hz / 65536
constexpr double kRestFrequencyHz = 32000.0;          // "rest" tone of SOUND, above hearing
constexpr double kBeepFrequencyHz = 800.0;            // BEEP
constexpr double kBeepTicks = kTicksPerSecond / 4.0;  // BEEP lasts a quarter of a second

struct Tone {
  double frequencyHz = 0.0;   // 0 for silence (the unsounded part of a note, a pause)
  double ticks = 0.0;         // length in timer ticks
  bool background = false;    // played while the program goes on (MB)
  bool standardBeep = false;  // the BEEP statement (800 Hz, 1/4 s), also rung as terminal bell
  friend bool operator==(const Tone&, const Tone&) = default;
};

// What PLAY remembers from one tune to the next.
struct MusicState {
  int octave = 4;           // 0-6; octave 3 begins at middle C
  int length = 4;           // note length: 1 whole, 4 quarter, ... 64
  int tempo = 120;          // quarter notes a minute
  bool background = false;  // MB (true) / MF (false, the default)
  // Articulation: MN seven eighths (default), ML whole, MS three quarters.
  double sounding = 7.0 / 8.0;
};

// Frequency of note number n (1-84; 1 is the C of octave 0, 0 a rest).
double noteFrequencyHz(int noteNumber);

// The tones of one tune in the music notation, updating `state`.
// Each note gives its sounding part and, when the articulation leaves one,
// a silent remainder. An invalid command throws DosError(5) and leaves
// `state` as it was. Commands: A-G with #/+ (sharp), - (flat), a length and
// dots; On, Ln, Nn (0 a rest), Pn, Tn (32-255), MF/MB, MN/ML/MS, < and >;
// blanks and ';' are ignored, letters may be lower case.
std::vector<Tone> parseTune(MusicState& state, std::string_view music);

struct Speaker {
  std::vector<Tone> log;  // every tone, rest and beep in the order played
  MusicState music;
};

}  // namespace platform
