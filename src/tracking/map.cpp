// SPDX-License-Identifier: GPL-3.0-or-later
// The GRAPH display: the world map SATMAP.DAT on the 640 x 200 screen, the
// station's circle, and a flashing large cross per satellite that leaves a
// small cross behind at every earlier position.
#include <algorithm>
#include <cmath>
#include <string>

#include "basic/basic.h"
#include "platform/screen.h"
#include "console/console.h"
#include "tracking/tracking.h"

namespace tracking {
namespace {

using platform::PutAction;

constexpr int kMarkHalfWidth = 4;   // pixels left and right of the centre
constexpr int kMarkHalfHeight = 2;  // pixels above and below the centre
constexpr int kMapLastRow = 144;    // pixel rows 0-144 hold the map and its tracks
constexpr std::uint8_t kHorizontalSync = 85;
constexpr double kStationAspect = 107.0 / 256.0;  // the mode's pixel aspect
constexpr int kStationRadius = 2;                 // pixels, horizontal

// A pause of `steps` counting steps; a key does not end it.
void countingPause(platform::Pc& pc, double steps) { platform::sleepMs(pc, std::llround(steps * kCountingStepMs)); }

platform::GraphicsImage drawAndCapture(platform::Pc& pc, int x1, int y1, int x2, int y2, int hx1, int hx2) {
  platform::GraphicsScreen& g = pc.screen.graphics;
  platform::cls(pc.screen);
  platform::drawLine(g, x1, y1, x2, y2);
  platform::drawLine(g, hx1, 2, hx2, 2);
  platform::GraphicsImage image = platform::getBlock(g, 0, 0, 2 * kMarkHalfWidth, 2 * kMarkHalfHeight);
  platform::putBlock(g, 0, 0, image, PutAction::Xor);
  return image;
}

void writeTextRows(state::Vellor& v, const TrackingState& t) {
  platform::Pc& pc = v.pc;
  console::printAt(pc, 20, 2, "Calculated for                                on ");
  console::print(pc, t.shownDate);
  console::print(pc, " at          h-UTC");
  const double length = static_cast<double>(v.station.label.size());
  console::printAt(pc, 20, static_cast<int>(basic::basicCint((30 - length) / 2 + 16)), v.station.label);

  console::printAt(pc, 1, 1, "[ESC]=END");
  console::printAt(pc, 1, 15, "[F7]=SPEED ");
  console::printAt(pc, 1, 32, "[F8]=BEEP");
  console::printAt(pc, 1, 50, "[F9]=LISTING");
  console::printAt(pc, 1, 66, "[F10]=SINGLESAT");
  console::printAt(pc, 1, 41, t.beepLabel);
  console::printAt(pc, 1, 26, std::string(1, speedDigit(t.speed)));

  console::printAt(pc, 22, 3, "NAME or     AZ    EL    range  height  latid.  longit.   orbit   PHASE");
  console::printAt(pc, 23, 3, "DESIGNATOR  deg   deg    km      km     deg     deg       No.    <256>");
  console::printAt(pc, 24, 3, "----------  ---   ---  -----   ------  -----   -----    ------    ---");
}

}  // namespace

namespace {

// A pixel coordinate far outside the screen but well inside int, so that
// the drawing can add radii and mark sizes to it without overflow. A
// coordinate that is not a number at all is taken as 0.
int clampedPixel(float coordinate) {
  constexpr double kFarOff = 1e6;  // pixels
  const double c = std::isnan(coordinate) ? 0.0 : std::clamp(basic::basicCint(coordinate), -kFarOff, kFarOff);
  return static_cast<int>(c);
}

}  // namespace

MapPixel projectToMap(float latitudeDeg, float westLongitudeDeg) {
  const double lat = latitudeDeg, w = westLongitudeDeg;
  const float y = static_cast<float>((90.0 - lat) * static_cast<double>(0.7111f) + 3.0);
  const double origin = w <= 270 ? 477.0 : 1105.0;
  const float x = static_cast<float>(origin - static_cast<double>(1.7444f) * w);
  return MapPixel{clampedPixel(x), clampedPixel(y)};
}

void prepareMarkImages(platform::Pc& pc, state::MapState& map) {
  map.satelliteIcon = drawAndCapture(pc, 4, 0, 4, 4, 0, 8);
  map.trackMark = drawAndCapture(pc, 4, 1, 4, 3, 3, 5);
}

void buildGraphScreen(state::Vellor& v, const TrackingState& t) {
  platform::Pc& pc = v.pc;
  platform::GraphicsScreen& g = pc.screen.graphics;
  state::MapState& map = v.map;
  platform::setCrtRegister(g, platform::kCrtHorizontalSyncRegister, kHorizontalSync);
  platform::setScreenMode(pc.screen, platform::kGraphicsMode);
  platform::setColorSelect(g, platform::cga::kLightGreen);
  // Leaving GRAPH mode by F9 or ESC saves the map; should no image have
  // been saved all the same, the map is loaded afresh.
  if (map.mapLoaded && map.mapImage.width > 0) {
    platform::putBlock(g, 0, 0, map.mapImage, PutAction::Pset);
    map.firstPassDone = true;
  } else {
    platform::bload(g, pc.files, "SATMAP.DAT");
    const MapPixel station = projectToMap(v.station.latitude, v.station.westLongitude);
    platform::drawCircle(g, station.x, station.y, kStationRadius, 1, kStationAspect);
    for (state::MarkCorner& c : map.previous) c.drawn = false;  // a fresh map shows no crosses
    map.mapLoaded = true;
  }
  platform::setCursorShape(pc.screen, 12, 13);
  platform::showCursor(pc.screen, true);
  writeTextRows(v, t);
}

// Mend: on DOS retiring a cross never drawn XORed a stray one at (0, 0); here nothing is retired
// (docs/fidelity.md, Retiring a mark that was never drawn).
void drawMark(state::Vellor& v, const TrackingState& t, int entry, MapPixel at) {
  platform::Pc& pc = v.pc;
  platform::GraphicsScreen& g = pc.screen.graphics;
  state::MapState& map = v.map;
  const int x = at.x - kMarkHalfWidth, y = at.y - kMarkHalfHeight;
  const platform::GraphicsImage background =
      platform::getBlock(g, x, y, x + 2 * kMarkHalfWidth, y + 2 * kMarkHalfHeight);
  countingPause(pc, 10 * t.speed);
  platform::putBlock(g, x, y, map.satelliteIcon, PutAction::Preset);  // the flash
  countingPause(pc, 12 * t.speed);
  platform::putBlock(g, x, y, map.satelliteIcon, PutAction::Xor);
  platform::putBlock(g, x, y, background, PutAction::Pset);
  platform::putBlock(g, x, y, map.satelliteIcon, PutAction::Xor);

  state::MarkCorner& previous = map.previous[static_cast<std::size_t>(entry - 1)];
  // An entry that never had a cross on this map has nothing to retire.
  if (map.firstPassDone && previous.drawn) {
    platform::putBlock(g, previous.x, previous.y, map.satelliteIcon, PutAction::Xor);
    platform::putBlock(g, previous.x, previous.y, map.trackMark, PutAction::Or);
  }
  previous = state::MarkCorner{x, y, true};
  if (entry == v.catalogue.count()) map.firstPassDone = true;
  console::printAt(pc, 1, 1, "[E");
  countingPause(pc, 10 * t.speed);
  if (t.beepOn == 1) platform::playMusic(pc, "MB N38 L42");
}

void saveMap(state::Vellor& v) {
  v.map.mapImage = platform::getBlock(v.pc.screen.graphics, 0, 0, platform::kGraphicsWidth - 1, kMapLastRow);
}

}  // namespace tracking
