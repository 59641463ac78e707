// SPDX-License-Identifier: GPL-3.0-or-later
// The picture the PC's monitor shows: the screen area of 640 x 400 pixels
// (text mode: 80 x 25 cells of the 8 x 16 face; graphics mode: the
// 640 x 200 CGA pixels, each row shown twice) inside a border of fixed
// width in the border colour. A pure function of the model, shared by the
// window presenter and the snapshots of both presenters, so a snapshot is
// the window's own picture at scale 1.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "platform/screen.h"

namespace platform {

constexpr int kScreenAreaWidth = 640;                                  // pixels
constexpr int kScreenAreaHeight = 400;                                 // pixels
constexpr int kBorderPixels = 16;                                      // the frame around the screen area, each side
constexpr int kPictureWidth = kScreenAreaWidth + 2 * kBorderPixels;    // 672 pixels
constexpr int kPictureHeight = kScreenAreaHeight + 2 * kBorderPixels;  // 432 pixels
constexpr int kCellHeight16 = 16;                                      // pixel rows of a text-mode cell

// The display's frame rate and the blink periods the adapter derives from
// it: blinking characters go through one on-off cycle every 32 frames
// (1.875 Hz), the cursor every 16 frames (3.75 Hz); each is on for the
// first half of its cycle.
constexpr double kFrameRateHz = 60.0;
constexpr int kCharacterBlinkFrames = 32;
constexpr int kCursorBlinkFrames = 16;

struct BlinkPhase {
  bool charactersOn = true;  // blinking characters shown (off: drawn in their background)
  bool cursorOn = true;      // the text-mode cursor shown
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase at `ms` milliseconds of a monotonic clock.
BlinkPhase blinkPhaseAt(std::int64_t ms);

// One PC colour (0-15) a pixel, row by row from the top left.
struct Picture {
  int width = kPictureWidth;
  int height = kPictureHeight;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// The picture of the screen. Text mode: each cell's glyph of `face` in the
// cell's foreground on its background (a blinking cell's glyph only while
// charactersOn), the visible cursor over its scan lines in the cell's
// foreground while cursorOn, the border colour around. Without a face the
// cells show only their backgrounds. Graphics mode: pixel row y of the CGA
// buffer as picture rows 2y and 2y + 1 in the colour select register's
// foreground on black, a black border, and a visible cursor as the
// inverted bottom pixel row of its 8 x 8 cell, steady.
Picture rasterise(const TextScreen& screen, const Font8x16* face, BlinkPhase phase);

// The PC colour at (x, y); 0 outside the picture.
std::uint8_t colourAt(const Picture& p, int x, int y);

}  // namespace platform
