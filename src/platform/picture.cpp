// SPDX-License-Identifier: GPL-3.0-or-later
// The rasteriser: text cells through the 8 x 16 face, the CGA buffer with
// doubled rows, the cursor and the border.
#include "platform/picture.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kCgaCursorLines = 8;  // the model's cursor shape counts the CGA cell's 8 scan lines

void fill(Picture& p, int x0, int y0, int width, int height, std::uint8_t colour) {
  for (int y = y0; y < y0 + height; ++y)
    std::fill_n(p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width + x0, width, colour);
}

void put(Picture& p, int x, int y, std::uint8_t colour) {
  p.pixels[static_cast<std::size_t>(y) * p.width + x] = colour;
}

// Which of the 16 pixel rows of a text cell the cursor covers: the model's
// shape is in the CGA's 8 scan lines (6-7 the underline, 0-7 the block),
// each shown as two rows of the taller cell. A start after the end wraps
// round the cell's bottom, as on the adapter; lines past 7 are not shown.
bool cursorCoversRow(const TextScreen& s, int row16) {
  const int line = row16 / 2;
  const int start = s.cursorStartLine, end = s.cursorEndLine;
  if (start <= end) return line >= start && line <= end;
  return (line >= start && line < kCgaCursorLines) || line <= end;
}

void drawTextCell(Picture& p, const TextScreen& s, const Font8x16* face, BlinkPhase phase, int row, int col) {
  const std::uint8_t attribute = attributeAt(s, row, col);
  const std::uint8_t foreground = attribute & 15;
  const std::uint8_t background = (attribute >> 4) & 7;
  const bool glyphShown = (attribute & 0x80) == 0 || phase.charactersOn;
  const bool cursorHere = s.cursorVisible && phase.cursorOn && s.cursorRow == row && s.cursorCol == col;
  const int x0 = kBorderPixels + 8 * (col - 1), y0 = kBorderPixels + kCellHeight16 * (row - 1);
  for (int r = 0; r < kCellHeight16; ++r) {
    const std::uint8_t bits = face != nullptr && glyphShown ? face->glyphs[charAt(s, row, col)][r] : 0;
    const bool cursorRow = cursorHere && cursorCoversRow(s, r);
    for (int c = 0; c < 8; ++c) {
      const bool lit = cursorRow || (bits & (0x80 >> c)) != 0;
      put(p, x0 + c, y0 + r, lit ? foreground : background);
    }
  }
}

void drawTextScreen(Picture& p, const TextScreen& s, const Font8x16* face, BlinkPhase phase) {
  fill(p, 0, 0, p.width, p.height, static_cast<std::uint8_t>(s.border & 15));
  for (int row = 1; row <= kTextRows; ++row)
    for (int col = 1; col <= kTextCols; ++col) drawTextCell(p, s, face, phase, row, col);
}

void drawGraphicsScreen(Picture& p, const TextScreen& s) {
  const GraphicsScreen& g = s.graphics;
  const auto foreground = static_cast<std::uint8_t>(foregroundColor(g));
  fill(p, 0, 0, p.width, p.height, 0);
  const bool cursorShown = s.cursorVisible;
  const int cursorY = 8 * s.cursorRow - 1, cursorX0 = 8 * (s.cursorCol - 1);
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      bool lit = pointAt(g, x, y) == 1;
      if (cursorShown && y == cursorY && x >= cursorX0 && x < cursorX0 + 8) lit = !lit;
      const std::uint8_t colour = lit ? foreground : 0;
      put(p, kBorderPixels + x, kBorderPixels + 2 * y, colour);
      put(p, kBorderPixels + x, kBorderPixels + 2 * y + 1, colour);
    }
}

}  // namespace

BlinkPhase blinkPhaseAt(std::int64_t ms) {
  const auto frame = static_cast<std::int64_t>(std::floor(static_cast<double>(ms) * kFrameRateHz / 1000.0));
  const auto inFirstHalf = [frame](int cycleFrames) {
    const std::int64_t at = ((frame % cycleFrames) + cycleFrames) % cycleFrames;
    return at < cycleFrames / 2;
  };
  return BlinkPhase{inFirstHalf(kCharacterBlinkFrames), inFirstHalf(kCursorBlinkFrames)};
}

Picture rasterise(const TextScreen& s, const Font8x16* face, BlinkPhase phase) {
  Picture p;
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  if (inGraphicsMode(s))
    drawGraphicsScreen(p, s);
  else
    drawTextScreen(p, s, face, phase);
  return p;
}

std::uint8_t colourAt(const Picture& p, int x, int y) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
  return p.pixels[static_cast<std::size_t>(y) * p.width + x];
}

}  // namespace platform
