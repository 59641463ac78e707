// SPDX-License-Identifier: GPL-3.0-or-later
// The sky plot of a pass in Braille cells: the sky seen from the station as
// a disc, the zenith at the centre, the horizon its edge, north up and east
// to the right (as a map is read); rings at 30 and 60 degrees of elevation,
// the pass's track with its AOS and LOS marked, and the satellite's place now.
// A cell holds 2 x 4 dots; a terminal cell is about twice as high as wide,
// so a circle of dots looks round.
#pragma once
#include <optional>
#include <vector>

#include "platform/terminal/frame.h"

namespace cli {

struct SkyPoint {
  double azimuthDeg = 0, elevationDeg = 0;
};

// The plot in a block of `rows` cells: "N" centred on its first row, "S" on
// its last, "W" and "E" in its first and last columns, the disc between.
struct SkyGeometry {
  int rows = 0, cols = 0;        // the block, cells
  int radiusDots = 0;            // the horizon
  int centreX = 0, centreY = 0;  // the zenith, dots from the disc area's top left (row 1, column 1 of the block)
};
SkyGeometry skyGeometryFor(int rows);

// The dot of a point of the sky: x = cx + round(r d sin az), y = cy -
// round(r d cos az), d = (90 - el) / 90 (the distance from the zenith).
struct Dot {
  int x = 0, y = 0;
  friend bool operator==(const Dot&, const Dot&) = default;
};
Dot dotOf(const SkyGeometry& g, SkyPoint p);

struct SkyPlot {
  std::vector<SkyPoint> track;  // from AOS to LOS in time order; empty: no pass chosen
  std::optional<SkyPoint> now;  // the satellite, when it is up
};

// Draws the plot with its top left cell at (top, left) of the frame.
void drawSkyPlot(platform::Frame& f, int top, int left, const SkyGeometry& g, const SkyPlot& plot);

// The Braille dots of a cell (U+2800 + bits: dot 1 top left ... dot 8 bottom
// right), 0 for any other character; bit k of the answer is dot (x, y) with
// k = y * 2 + x, x 0-1 and y 0-3 within the cell.
unsigned dotsOfBraille(char32_t ch);

}  // namespace cli
