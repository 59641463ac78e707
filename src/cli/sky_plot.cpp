// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sky_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cli {

namespace {

// Draws a pass as a disc of dots packed into Braille characters of a text frame. The geometry from
// skyGeometryFor sets both the canvas size and the centre, so dotOf and drawSkyPlot must be given
// the same one. Rings and track are gathered in two layers of a canvas, which is copied to the
// frame before the letters and the satellite's mark go over it.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr int kDotsWide = 2, kDotsHigh = 4;  // of a Braille cell
// The Braille bit of dot (x, y) of a cell.
constexpr unsigned kBrailleBit[kDotsHigh][kDotsWide] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr double kRingStepDeg = 0.5;  // azimuth step of the rings, degrees

struct Canvas {
  int cols = 0, rows = 0;             // cells
  std::vector<unsigned> ring, track;  // the dots of each cell, one layer each
};

Canvas canvasOf(const SkyGeometry& g) {
  Canvas c;
  c.cols = g.cols - 2;
  c.rows = g.rows - 2;
  c.ring.assign(static_cast<std::size_t>(c.cols * c.rows), 0);
  c.track = c.ring;
  return c;
}

void setDot(const Canvas& c, std::vector<unsigned>& layer, Dot d) {
  // Dots off the canvas are dropped before the divisions, since a negative remainder would index
  // outside kBrailleBit. With 20 columns, dot (5, 6) lands in cell 1 * 20 + 2 = 22 as bit [2][1],
  // 0x20.
  if (d.x < 0 || d.y < 0 || d.x >= c.cols * kDotsWide || d.y >= c.rows * kDotsHigh) return;
  layer[static_cast<std::size_t>(d.y / kDotsHigh * c.cols + d.x / kDotsWide)] |=
      kBrailleBit[d.y % kDotsHigh][d.x % kDotsWide];
}

// Bresenham between two dots, both ends included.
void drawLine(const Canvas& c, std::vector<unsigned>& layer, Dot a, Dot b) {
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  for (int err = dx + dy;;) {
    setDot(c, layer, a);
    if (a == b) return;
    const int e2 = 2 * err;
    // Both tests use the e2 taken before either step, so one turn can move in x and y together.
    if (e2 >= dy) err += dy, a.x += sx;
    if (e2 <= dx) err += dx, a.y += sy;
  }
}

void drawRing(Canvas& c, const SkyGeometry& g, double elevationDeg) {
  for (double az = 0; az < 360; az += kRingStepDeg) setDot(c, c.ring, dotOf(g, {az, elevationDeg}));
}

void copyCanvas(platform::Frame& f, int top, int left, const Canvas& c) {
  for (int row = 0; row < c.rows; ++row)
    for (int col = 0; col < c.cols; ++col) {
      const std::size_t i = static_cast<std::size_t>(row * c.cols + col);
      const unsigned dots = c.ring[i] | c.track[i];
      if (dots == 0) continue;
      // A cell has one ink, so a single track dot also recolours the ring dots beside it.
      platform::cellAt(f, top + 1 + row, left + 1 + col) = {
          char32_t(0x2800 + dots), c.track[i] != 0 ? platform::Ink::Track : platform::Ink::Ring};
    }
}

// A letter over the cell of a dot of the disc.
void markCell(platform::Frame& f, int top, int left, const Canvas& c, Dot d, char32_t ch, platform::Ink ink) {
  const int row = d.y / kDotsHigh, col = d.x / kDotsWide;
  if (row < 0 || col < 0 || row >= c.rows || col >= c.cols) return;
  platform::cellAt(f, top + 1 + row, left + 1 + col) = {ch, ink};
}

}  // namespace

SkyGeometry skyGeometryFor(int rows) {
  SkyGeometry g;
  g.rows = std::max(rows, 4);
  const int dotsHigh = (g.rows - 2) * kDotsHigh;
  // Rounded down so that 2 * radius + 1 dots fit the height: 12 rows give 40 dots, radius 19 and
  // 22 columns.
  g.radiusDots = (dotsHigh - 1) / 2;
  g.centreX = g.radiusDots;
  g.centreY = g.radiusDots;
  g.cols = (2 * g.radiusDots + 1 + kDotsWide - 1) / kDotsWide + 2;
  return g;
}

Dot dotOf(const SkyGeometry& g, SkyPoint p) {
  // The clamp puts points below the horizon on the disc's edge. With radius 19, elevation 30 at
  // azimuth 90 gives d = 12.67, a dot 13 right of the centre.
  const double d = g.radiusDots * std::clamp((90.0 - p.elevationDeg) / 90.0, 0.0, 1.0);
  return {g.centreX + static_cast<int>(std::lround(d * std::sin(p.azimuthDeg * kDegree))),
          g.centreY - static_cast<int>(std::lround(d * std::cos(p.azimuthDeg * kDegree)))};
}

void drawSkyPlot(platform::Frame& f, int top, int left, const SkyGeometry& g, const SkyPlot& plot) {
  Canvas c = canvasOf(g);
  for (double el : {0.0, 30.0, 60.0}) drawRing(c, g, el);
  // The first point is joined to itself, so a track of one point still leaves a dot.
  for (std::size_t i = 0; i < plot.track.size(); ++i)
    drawLine(c, c.track, dotOf(g, plot.track[i]), dotOf(g, plot.track[i ? i - 1 : 0]));
  copyCanvas(f, top, left, c);
  const int middleRow = top + 1 + g.centreY / kDotsHigh, middleCol = left + 1 + g.centreX / kDotsWide;
  putText(f, top, middleCol, "N", platform::Ink::Ring);
  putText(f, top + g.rows - 1, middleCol, "S", platform::Ink::Ring);
  putText(f, middleRow, left, "W", platform::Ink::Ring);
  putText(f, middleRow, left + g.cols - 1, "E", platform::Ink::Ring);
  if (!plot.track.empty()) {
    // In a shared cell the later mark wins: L covers A, and the satellite covers both.
    markCell(f, top, left, c, dotOf(g, plot.track.front()), U'A', platform::Ink::Mark);
    markCell(f, top, left, c, dotOf(g, plot.track.back()), U'L', platform::Ink::Mark);
  }
  if (plot.now) markCell(f, top, left, c, dotOf(g, *plot.now), U'\u25CF', platform::Ink::Satellite);
}

unsigned dotsOfBraille(char32_t ch) {
  if (ch < 0x2800 || ch > 0x28FF) return 0;
  const unsigned bits = static_cast<unsigned>(ch - 0x2800);
  unsigned out = 0;
  // Reorders the bits by row: U+2808 holds 0x08, dot (1, 0), and gives 2.
  for (int y = 0; y < kDotsHigh; ++y)
    for (int x = 0; x < kDotsWide; ++x)
      if (bits & kBrailleBit[y][x]) out |= 1u << (y * kDotsWide + x);
  return out;
}

}  // namespace cli
