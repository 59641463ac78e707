// SPDX-License-Identifier: GPL-3.0-or-later
// The music notation: exact tone lists of the program's tunes, with the
// octave, length and mode each tune leaves for the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/speaker.h"

namespace platform {
namespace {

// Tempo 120: a whole note lasts 2 s = 36.4 timer ticks; a note sounds 7/8
// of its length and is silent for the last 1/8.
constexpr double kWholeTicks = 36.4;

struct Note {
  double hz;   // 0 for a rest
  int length;  // 1 whole, 4 quarter, ...
  bool background;
};

// Musical pitches (scientific names; octave 3 here is scientific octave 4).
constexpr double kC3 = 130.813, kD3 = 146.832, kE3 = 164.814, kF3 = 174.614, kG3 = 195.998, kA3 = 220.000,
                 kCs4 = 277.183, kC5 = 523.251, kA4 = 440.000;

std::vector<Tone> staccato(const std::vector<Note>& notes) {
  std::vector<Tone> tones;
  for (const Note& n : notes) {
    const double total = kWholeTicks / n.length;
    tones.push_back(Tone{n.hz, total * 7 / 8, n.background, false});
    tones.push_back(Tone{0.0, total / 8, n.background, false});
  }
  return tones;
}

void expectTones(const std::vector<Tone>& got, const std::vector<Tone>& want, const std::string& tune) {
  ASSERT_EQ(got.size(), want.size()) << tune;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].frequencyHz, want[i].frequencyHz, 0.01) << tune << " tone " << i;
    EXPECT_NEAR(got[i].ticks, want[i].ticks, 1e-9) << tune << " tone " << i;
    EXPECT_EQ(got[i].background, want[i].background) << tune << " tone " << i;
    EXPECT_FALSE(got[i].standardBeep) << tune << " tone " << i;
  }
}

struct TuneCase {
  const char* music;
  std::vector<Note> notes;
  int octaveAfter, lengthAfter;
  bool backgroundAfter;
};

// The program's tunes in an order they can be heard in one run: each one
// inherits what the one before left.
TEST(Tunes, ProgramTunesInSequence) {
  const std::vector<TuneCase> sequence = {
      {"L3 O2 G L5 A L4 GFED L2 C",
       {{kG3, 3, false},
        {kA3, 5, false},
        {kG3, 4, false},
        {kF3, 4, false},
        {kE3, 4, false},
        {kD3, 4, false},
        {kC3, 2, false}},
       2,
       2,
       false},
      {"CGCGCG",
       {{kC3, 2, false}, {kG3, 2, false}, {kC3, 2, false}, {kG3, 2, false}, {kC3, 2, false}, {kG3, 2, false}},
       2,
       2,
       false},
      {"AFCEG", {{kA3, 2, false}, {kF3, 2, false}, {kC3, 2, false}, {kE3, 2, false}, {kG3, 2, false}}, 2, 2, false},
      {"CEGC", {{kC3, 2, false}, {kE3, 2, false}, {kG3, 2, false}, {kC3, 2, false}}, 2, 2, false},
      {"MB O2 A8D8G8A8", {{kA3, 8, true}, {kD3, 8, true}, {kG3, 8, true}, {kA3, 8, true}}, 2, 2, true},
      // N38 takes the length in force (2); L42 only sets it for the next time.
      {"MB N38 L42", {{kCs4, 2, true}}, 2, 42, true},
      {"MB N38 L42", {{kCs4, 42, true}}, 2, 42, true},
      // MB stays: the start-up tune after the map's tunes is in the background too.
      {"CEGC", {{kC3, 42, true}, {kE3, 42, true}, {kG3, 42, true}, {kC3, 42, true}}, 2, 42, true},
  };
  MusicState state;
  for (const TuneCase& c : sequence) {
    expectTones(parseTune(state, c.music), staccato(c.notes), c.music);
    EXPECT_EQ(state.octave, c.octaveAfter) << c.music;
    EXPECT_EQ(state.length, c.lengthAfter) << c.music;
    EXPECT_EQ(state.background, c.backgroundAfter) << c.music;
  }
}

TEST(Tunes, FreshStateIsOctave4QuarterNotesInForeground) {
  MusicState state;
  expectTones(parseTune(state, "CGCGCG"),
              staccato({{kC5, 4, false},
                        {783.991, 4, false},
                        {kC5, 4, false},
                        {783.991, 4, false},
                        {kC5, 4, false},
                        {783.991, 4, false}}),
              "CGCGCG");
}

struct NotationCase {
  const char* music;
  std::vector<Tone> want;  // from octave 4, length 4, tempo 120, MN, MF
};

TEST(Tunes, NotationElements) {
  const double q = kWholeTicks / 4;  // quarter note, ticks
  const std::vector<NotationCase> cases = {
      {"O3 A", {{kA4, q * 7 / 8}, {0, q / 8}}},
      {"o3a", {{kA4, q * 7 / 8}, {0, q / 8}}},
      {"O3 A#", {{466.164, q * 7 / 8}, {0, q / 8}}},
      {"O3 A+", {{466.164, q * 7 / 8}, {0, q / 8}}},
      {"O3 A-", {{415.305, q * 7 / 8}, {0, q / 8}}},
      {"O3 A.", {{kA4, q * 1.5 * 7 / 8}, {0, q * 1.5 / 8}}},
      {"O3 A..", {{kA4, q * 2.25 * 7 / 8}, {0, q * 2.25 / 8}}},
      {"O3 A16", {{kA4, q / 4 * 7 / 8}, {0, q / 4 / 8}}},
      {"N46", {{kA4, q * 7 / 8}, {0, q / 8}}},
      {"N1", {{32.703, q * 7 / 8}, {0, q / 8}}},
      {"N84", {{3951.07, q * 7 / 8}, {0, q / 8}}},
      {"N0", {{0, q}}},
      {"P2", {{0, 2 * q}}},
      {"P4.", {{0, 1.5 * q}}},
      {"T60 O3 A", {{kA4, 2 * q * 7 / 8}, {0, 2 * q / 8}}},
      {"ML O3 A", {{kA4, q}}},
      {"MS O3 A", {{kA4, q * 3 / 4}, {0, q / 4}}},
      {"O3 > A", {{kA4 * 2, q * 7 / 8}, {0, q / 8}}},
      {"O3 < A", {{kA4 / 2, q * 7 / 8}, {0, q / 8}}},
      {"O0 < A", {{55.0, q * 7 / 8}, {0, q / 8}}},     // octave 0 is the lowest
      {"O6 > C", {{2093.00, q * 7 / 8}, {0, q / 8}}},  // octave 6 the highest
      {"L8 O3 A A4", {{kA4, q / 2 * 7 / 8}, {0, q / 2 / 8}, {kA4, q * 7 / 8}, {0, q / 8}}},
      {"O 3 A 2", {{kA4, 2 * q * 7 / 8}, {0, 2 * q / 8}}},
      {"", {}},
      {"   ", {}},
  };
  for (const NotationCase& c : cases) {
    MusicState state;
    expectTones(parseTune(state, c.music), c.want, c.music);
  }
}

TEST(Tunes, InvalidTunesFailAndKeepTheState) {
  for (const char* bad :
       {"O7", "O", "L0", "L65", "N85", "P0", "T31", "T256", "MX", "X", "C65", "O0 C-", "O6 B#", "AB!", "L"}) {
    MusicState state;
    state.octave = 2;
    state.length = 8;
    try {
      parseTune(state, std::string("O5 L16 ") + bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code, kIllegalFunctionCall) << bad;
    }
    EXPECT_EQ(state.octave, 2) << bad;
    EXPECT_EQ(state.length, 8) << bad;
  }
}

TEST(Tunes, NoteNumbersFollowTheEqualTemperedScale) {
  EXPECT_NEAR(noteFrequencyHz(37), 261.626, 0.001);  // middle C starts octave 3
  EXPECT_NEAR(noteFrequencyHz(46), 440.0, 1e-9);
  EXPECT_NEAR(noteFrequencyHz(58), 880.0, 1e-9);
  EXPECT_EQ(noteFrequencyHz(0), 0.0);
}

}  // namespace
}  // namespace platform
