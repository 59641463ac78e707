// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/frame.h"

#include <string>

namespace platform {

// Builds and fills the character grid that a presenter draws, and reads its rows back as UTF-8.
// Cells lie in one vector, row after row, so a cell's index is row * cols + col. A negative size
// counts as 0 and gives an empty frame.
Frame blankFrame(int cols, int rows) {
  Frame f;
  f.cols = cols > 0 ? cols : 0;
  f.rows = rows > 0 ? rows : 0;
  f.cells.assign(static_cast<std::size_t>(f.cols) * static_cast<std::size_t>(f.rows), FrameCell{});
  return f;
}

FrameCell& cellAt(Frame& f, int row, int col) {
  return f.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(f.cols) + static_cast<std::size_t>(col)];
}

void putText(Frame& f, int row, int col, std::string_view text, Ink ink) {
  if (row < 0 || row >= f.rows) return;
  for (char c : text) {
    if (col >= f.cols) return;
    const auto byte = static_cast<unsigned char>(c);
    // Columns left of the frame are counted but not written, so text starting at -2 shows from its
    // third character.
    if (col >= 0) cellAt(f, row, col) = {byte >= 0x20 && byte < 0x7f ? char32_t(byte) : U'?', ink};
    ++col;
  }
}

std::string rowText(const Frame& f, int row) {
  std::string out;
  for (int col = 0; col < f.cols; ++col) {
    const char32_t c = f.cells[static_cast<std::size_t>(row * f.cols + col)].ch;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes: U+2500 becomes E2 94 80.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace platform
