// SPDX-License-Identifier: GPL-3.0-or-later
// What the full-terminal presenter shows: a grid of character cells of any
// size, each with the role of its ink; the presenter turns the roles into
// the terminal's colours (or bold and reverse where it has none).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

enum class Ink : std::uint8_t {
  Plain,      // the terminal's own colours
  Heading,    // bold
  Up,         // a pass in progress
  Track,      // the pass's path across the sky
  Ring,       // horizon, 30 and 60 degree rings, compass letters
  Mark,       // AOS and LOS
  Satellite,  // the satellite's place now
  Dim,        // help and lesser text
  Alert,      // a message that wants attention
  Selected,   // the chosen row
};

struct FrameCell {
  char32_t ch = U' ';
  Ink ink = Ink::Plain;
  friend bool operator==(const FrameCell&, const FrameCell&) = default;
};

struct Frame {
  int cols = 0, rows = 0;
  std::vector<FrameCell> cells;  // rows * cols, row by row
};

Frame blankFrame(int cols, int rows);
FrameCell& cellAt(Frame& f, int row, int col);  // from 0; the caller keeps within the frame
// Text from (row, col) on, cut at the frame's edge; a byte outside ASCII
// is shown as '?'.
void putText(Frame& f, int row, int col, std::string_view text, Ink ink = Ink::Plain);
// A row as UTF-8, for tests and messages.
std::string rowText(const Frame& f, int row);

}  // namespace platform
