// SPDX-License-Identifier: GPL-3.0-or-later
// The music notation of PLAY, turned into an exact list of tones.
//
// Lengths: a note of length n (1 whole, 4 quarter, ... 64) lasts 4/n
// quarter notes, a quarter note 60/tempo seconds; each dot makes it half
// as long again. The articulation decides how much of it sounds (MN 7/8,
// ML all, MS 3/4); the rest of the length is silence.
#include "platform/speaker.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "platform/error.h"

namespace platform {
namespace {

constexpr int kNotesInRange = 84;
constexpr int kMiddleANote = 46;  // A of octave 3 (octave 3 starts at middle C)
constexpr double kMiddleAHz = 440.0;

struct Cursor {
  std::string_view text;
  std::size_t pos = 0;
  bool atEnd() const { return pos >= text.size(); }
  char peek() const { return atEnd() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos]))); }
  char next() {
    const char c = peek();
    ++pos;
    return c;
  }
  void skipBlanks() {
    while (!atEnd() && text[pos] == ' ') ++pos;
  }
};

[[noreturn]] void invalid(const Cursor& c) {
  throwDosError(kIllegalFunctionCall, "invalid music string at " + std::to_string(c.pos) + ": " + std::string(c.text));
}

std::optional<int> readNumber(Cursor& c) {
  c.skipBlanks();
  if (!std::isdigit(static_cast<unsigned char>(c.peek()))) return std::nullopt;
  long value = 0;
  while (std::isdigit(static_cast<unsigned char>(c.peek()))) {
    value = value * 10 + (c.next() - '0');
    if (value > 100000) invalid(c);
  }
  return static_cast<int>(value);
}

int requireNumber(Cursor& c, int low, int high) {
  const std::optional<int> n = readNumber(c);
  if (!n || *n < low || *n > high) invalid(c);
  return *n;
}

int readDots(Cursor& c) {
  int dots = 0;
  for (c.skipBlanks(); c.peek() == '.'; c.skipBlanks()) {
    c.next();
    ++dots;
  }
  return dots;
}

double lengthTicks(const MusicState& state, int length, int dots) {
  double ticks = kTicksPerSecond * 240.0 / (static_cast<double>(state.tempo) * length);
  for (int i = 0; i < dots; ++i) ticks *= 1.5;
  return ticks;
}

void addNote(std::vector<Tone>& out, const MusicState& state, int noteNumber, int length, int dots) {
  const double total = lengthTicks(state, length, dots);
  if (noteNumber == 0) {
    out.push_back(Tone{0.0, total, state.background, false});
    return;
  }
  const double sounding = total * state.sounding;
  out.push_back(Tone{noteFrequencyHz(noteNumber), sounding, state.background, false});
  if (total - sounding > 0.0) out.push_back(Tone{0.0, total - sounding, state.background, false});
}

int semitoneOf(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    default: return 11;  // 'B'
  }
}

void playLetter(Cursor& c, char letter, MusicState& state, std::vector<Tone>& out) {
  int note = 12 * state.octave + semitoneOf(letter) + 1;
  c.skipBlanks();
  if (c.peek() == '#' || c.peek() == '+') {
    c.next();
    ++note;
  } else if (c.peek() == '-') {
    c.next();
    --note;
  }
  if (note < 1 || note > kNotesInRange) invalid(c);
  int length = state.length;
  if (const std::optional<int> own = readNumber(c)) {
    if (*own < 1 || *own > 64) invalid(c);
    length = *own;
  }
  addNote(out, state, note, length, readDots(c));
}

void setMode(Cursor& c, MusicState& state) {
  switch (c.next()) {
    case 'F': state.background = false; break;
    case 'B': state.background = true; break;
    case 'N': state.sounding = 7.0 / 8.0; break;
    case 'L': state.sounding = 1.0; break;
    case 'S': state.sounding = 3.0 / 4.0; break;
    default: invalid(c);
  }
}

}  // namespace

double noteFrequencyHz(int noteNumber) {
  if (noteNumber <= 0) return 0.0;
  return kMiddleAHz * std::pow(2.0, (noteNumber - kMiddleANote) / 12.0);
}

std::vector<Tone> parseTune(MusicState& state, std::string_view music) {
  // Work on a copy so that an invalid tune leaves the remembered state alone.
  MusicState s = state;
  std::vector<Tone> out;
  Cursor c{music};
  while (!c.atEnd()) {
    const char command = c.next();
    switch (command) {
      case ' ':
      case ';': break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': playLetter(c, command, s, out); break;
      case 'O': s.octave = requireNumber(c, 0, 6); break;
      case 'L': s.length = requireNumber(c, 1, 64); break;
      case 'T': s.tempo = requireNumber(c, 32, 255); break;
      case 'N': {
        const int note = requireNumber(c, 0, kNotesInRange);
        addNote(out, s, note, s.length, readDots(c));
        break;
      }
      case 'P': {
        const int length = requireNumber(c, 1, 64);
        out.push_back(Tone{0.0, lengthTicks(s, length, readDots(c)), s.background, false});
        break;
      }
      case '<':
        if (s.octave > 0) --s.octave;
        break;
      case '>':
        if (s.octave < 6) ++s.octave;
        break;
      case 'M': setMode(c, s); break;
      default: invalid(c);
    }
  }
  state = s;
  return out;
}

}  // namespace platform
