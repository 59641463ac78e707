// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time tracking, key R of the main menu: the date and time screen
// that sets the PC clock, the preparation and year tests, and the tracking
// loop with its TABLE and GRAPH displays and function keys F7 to F10.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "elements/element_set.h"
#include "elements/transmitters.h"
#include "engine/orbit.h"
#include "passes/look_source.h"
#include "platform/clock.h"
#include "state/vellor.h"
#include "tracking/rig_control.h"

namespace tracking {

enum class TrackingMode { Table = 0, Graph = 1 };

// singleState values.
constexpr int kAllSatellites = 0;
constexpr int kChoiceRequested = 1;
constexpr int kOneChosen = 2;

constexpr double kStartSpeed = 25;  // pause factor of the GRAPH animation

struct TrackingState {
  TrackingMode mode = TrackingMode::Table;
  int singleState = kAllSatellites;
  std::string chosenName;    // as typed at the choice prompt
  std::string chosenPadded;  // the same, blank-padded to 10 characters
  double speed = kStartSpeed;
  int beepOn = 1;
  std::string beepLabel = " ON";  // " ON" or "OFF"
  bool redrawPending = false;
  std::string computedAt;                                             // HH:MM:SS of the latest computation
  std::string shownDate;                                              // DD.MM.YYYY of the same clock reading
  std::array<engine::TrackPoint, records::kCatalogueSlots> points{};  // recomputed in place
  // The rotator and the radio, when RIG.CFG or the environment names a
  // daemon: they follow the one chosen satellite (F10 in GRAPH).
  std::optional<RigControl> rig;
  std::int64_t rigSecond = 0;  // the PC-clock second last steered
  // What the rig follows beside the screens: SGP4 on the full sets of
  // NASADATA.ORB matched to the catalogue (unless RIG.CFG says engine =
  // kepler), and the transmitters of transmitters.json.
  std::vector<elements::ElementSet> rigSets;
  std::vector<elements::Transmitter> rigTransmitters;
  std::optional<passes::LookSource> rigSource;  // the chosen satellite's, on SGP4
  const elements::ElementSet* rigSourceSet = nullptr;
  passes::LookMemo rigMemo;
};

// The PC clock may differ from the system clock by this much and still turn
// the antenna, milliseconds: a run whose clock was set to another date or
// time shows that other time, and the rotator is not sent there.
constexpr std::int64_t kRigClockToleranceMs = 5000;

// Key R: opening screen and clock setting, preparation, year tests, then
// runTracking until ESC. Always leaves the screen in text mode for the menu.
void runTrackingPath(state::Vellor& v);

// The tracking loop until ESC (the catalogue, station and observer are
// prepared, the mark images are in v.map).
void runTracking(state::Vellor& v, TrackingState& t);

// --- pieces, also used by the tests ---------------------------------------

// "mm-dd-yyyy" (DATE$) as DD.MM.YYYY.
std::string shownDateOf(const std::string& dateText);
// The date answer DD-MM-YY rearranged by character position into the
// month-day-year order the clock takes (characters 4-6, 1-3, the last two);
// a two-digit year is then written with its century (57-99 19xx, 00-56 20xx).
std::string clockDateFromAnswer(const std::string& answer);

// Day number of a clock reading on the scale of an epoch year (seconds
// included): 365 or 366 days more when the epoch lies in the year before.
double clockDayNumber(const platform::CivilTime& clock, float epochYear);

// Foreground colour of a TABLE line: cyan below the horizon, light red from
// 0 degrees on, blinking light red (with a beep) above 0 and below 1 degree.
int tableLineColour(float elevationDeg);
bool tableLineBeeps(float elevationDeg);

// Start column of a name centred in columns 1 to 12.
int nameColumn(const std::string& name);
// The speed digit of the key legend: speed \ 8.
char speedDigit(double speed);
// F7: 8 less, and 73 once it falls below 1.
double nextSpeed(double speed);

// Map pixel of a latitude and west longitude (degrees): row 3 at 90 north,
// 67 at the equator, 131 at 90 south; column 477 at Greenwich, 6 at
// 90 east on the left edge, 634 just past it on the right edge. Values
// far off the map give pixels at most a million off it; NaN counts as 0.
struct MapPixel {
  int x = 0;
  int y = 0;
};
MapPixel projectToMap(float latitudeDeg, float westLongitudeDeg);

// The two mark images, drawn, captured and cleared again on the graphics screen.
void prepareMarkImages(platform::Pc& pc, state::MapState& map);
// The GRAPH screen: the map (loaded once, later the saved image), the
// station's circle, the text rows.
void buildGraphScreen(state::Vellor& v, const TrackingState& t);
// Large cross with its flash for catalogue entry `entry` (1-20) at (x, y);
// retires the entry's previous cross to a small one once the first pass is done.
void drawMark(state::Vellor& v, const TrackingState& t, int entry, MapPixel at);
// Keeps the map area with its tracks for the next GRAPH screen.
void saveMap(state::Vellor& v);

// Length of one counting step of the GRAPH animation pauses.
constexpr double kCountingStepMs = 0.4;

}  // namespace tracking
