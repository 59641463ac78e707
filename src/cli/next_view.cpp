// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/next_view.h"

#include <algorithm>
#include <cstdio>

#include "cli/countdown.h"
#include "cli/options.h"
#include "cli/sky_plot.h"
#include "tracking/rig_control.h"

namespace cli {

namespace {

using platform::Frame;
using platform::Ink;
using platform::putText;

// Draws the live view into a frame: header, pass list, sky plot with the details beside it, last
// message and keys. drawNextView drops the passes that have set, finds the chosen one in what is
// left, and hands that same list and index to the parts it draws, so they agree within one frame.
// Positions are sampled afresh from the satellites at the view's now. The choice is stored as
// satellite and AOS, not as a row, because rows move up as passes set.
constexpr int kNameWidth = 10;
constexpr const char* kKeysLine = "Up/Down or j/k: choose a pass   Enter: follow it   q or Esc: quit";

// Cuts as well as fills, so a long name cannot shift the columns after it.
std::string padded(std::string s, std::size_t width, bool right = false) {
  if (s.size() > width) s.resize(width);
  const std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

// Takes characters 11 to 18 of "2018-01-21T00:42:17Z", giving "00:42:17" in UTC.
std::string timeOfDay(std::int64_t t) { return formatInstant(t, false).substr(11, 8); }

// The list gets about a third of the height and at least three rows: 24 rows give 7, 40 give 12.
// drawList and drawNextView both ask here, so that the plot starts below the list.
int listRowsFor(int rows) { return std::max(3, (rows - 3) / 3); }

// The station on the left, cut where the clock begins on the right.
void drawHeader(Frame& f, const NextView& v) {
  // The trailing "Z" gives way to " UTC", which makes 23 characters. At 80 columns the clock
  // starts at column 57 and the station is cut to 56, leaving a blank between them.
  const std::string now = formatInstant(v.nowUnix, false, ' ');
  const std::string clock = now.substr(0, now.size() - 1) + " UTC";
  const int clockCol = std::max(0, f.cols - static_cast<int>(clock.size()));
  putText(f, 0, 0, padded(stationLine(v.station), static_cast<std::size_t>(std::max(0, clockCol - 1))), Ink::Heading);
  putText(f, 0, clockCol, clock, Ink::Heading);
}

// The columns of the list: marker, satellite, countdown, AOS, compass point,
// maximum elevation, duration, elevation now, sunlit/visible.
std::string listColumns(const std::string& marker, const std::string& name, const std::string& countdown,
                        const std::string& aos, const std::string& point, const std::string& maxEl,
                        const std::string& duration, const std::string& elNow, const std::string& light) {
  // The widths and gaps add up to 73, so the last column has 7 characters left at 80 columns, just
  // enough for "visible". Widening a column here means raising kLeastViewCols or narrowing
  // another.
  return padded(marker, 2) + padded(name, kNameWidth) + " " + padded(countdown, 18) + "  " + padded(aos, 8) + "  " +
         padded(point, 3) + " " + padded(maxEl, 6, true) + "  " + padded(duration, 8, true) + "  " +
         padded(elNow, 6, true) + "  " + light;
}

std::string passRow(const NextView& v, const NextSatellite& s, const passes::Pass& p, bool chosen) {
  std::string elNow;
  // Passes that have set are already out of the list, so an AOS at or before now means the
  // satellite is up. Before AOS the column stays blank.
  if (p.aosUnix <= v.nowUnix)
    if (const std::optional<passes::LookSample> look = sampleOf(s, static_cast<double>(v.nowUnix)))
      elNow = fixed(look->elevationDeg, 1);
  return listColumns(chosen ? ">" : "", s.source.name, countdownText(v.nowUnix, p.aosUnix, p.losUnix),
                     timeOfDay(p.aosUnix), compassPoint(p.aosAzimuth), fixed(p.maxElevation, 1),
                     durationText(p.losUnix - p.aosUnix), elNow,
                     p.sunlight && p.sunlight->visible ? "visible" : sunlitText(p));
}

void drawList(Frame& f, const NextView& v, const std::vector<NextSatellite>& sats,
              const std::vector<passes::ListedPass>& list, std::size_t chosen) {
  putText(f, 1, 0, listColumns("", "SATELLITE", "COUNTDOWN", "AOS", "DIR", "MAX EL", "DURATION", "EL NOW", "LIGHT"),
          Ink::Heading);
  const int shown = listRowsFor(f.rows);
  if (list.empty()) putText(f, 2, 2, "No passes in the span.");
  // The chosen row stays in sight: the list scrolls with it.
  const std::size_t first = chosen >= static_cast<std::size_t>(shown) ? chosen - shown + 1 : 0;
  // With 7 rows shown and row 9 chosen, the list starts at 3 and the chosen pass is the bottom
  // line. Both limits are needed, since the list may end before the rows do.
  for (int row = 0; row < shown && first + row < list.size(); ++row) {
    const std::size_t i = first + row;
    const passes::Pass& p = list[i].pass;
    const bool up = p.aosUnix <= v.nowUnix;
    // The chosen colour wins over the one for a pass in progress.
    putText(f, 2 + row, 0, passRow(v, sats[list[i].satellite], p, i == chosen),
            i == chosen ? Ink::Selected
            : up        ? Ink::Up
                        : Ink::Plain);
  }
}

SkyPlot plotOf(const NextView& v, const NextSatellite& s, const passes::Pass& p) {
  SkyPlot plot;
  // Instants without a position are left out of the track. Elevations below zero are raised to 0,
  // which keeps the points from falling below the horizon.
  auto add = [&](std::int64_t t) {
    if (const std::optional<passes::LookSample> look = sampleOf(s, static_cast<double>(t)))
      plot.track.push_back({look->azimuthDeg, std::max(0.0, look->elevationDeg)});
  };
  // LOS is added on its own because the steps seldom land on it: a pass of 25 seconds is sampled
  // at 0, 10, 20 and 25.
  for (std::int64_t t = p.aosUnix; t < p.losUnix; t += kTrackStepSeconds) add(t);
  add(p.losUnix);
  // The marker for now is set only during the pass, both ends included.
  if (p.aosUnix <= v.nowUnix && v.nowUnix <= p.losUnix)
    if (const std::optional<passes::LookSample> look = sampleOf(s, static_cast<double>(v.nowUnix)))
      plot.now = SkyPoint{look->azimuthDeg, std::max(0.0, look->elevationDeg)};
  return plot;
}

// Following is by satellite, not by pass, so the line reads the same for a later pass of the
// satellite being followed.
std::string followLine(const NextView& v, std::size_t satellite) {
  if (!v.rigConfigured) return "No rotator or radio set up (--rotctld, --rigctld or RIG.CFG)";
  if (v.following && *v.following == satellite) return "Rotator and radio follow this satellite (Enter: stop)";
  return "Enter: the rotator and radio follow this satellite";
}

void drawDetails(Frame& f, int top, int left, const NextView& v, const std::vector<NextSatellite>& sats,
                 const passes::ListedPass& chosen) {
  const NextSatellite& s = sats[chosen.satellite];
  const passes::Pass& p = chosen.pass;
  int row = top;
  // Each call moves one row down. With a position the block takes 12 rows, which is what the
  // smallest view has between the top of the plot and the message row; one more line here would
  // run into it.
  auto line = [&](const std::string& text, Ink ink = Ink::Plain) { putText(f, row++, left, text, ink); };
  line(s.source.name, Ink::Heading);
  line("AOS " + timeOfDay(p.aosUnix) + "  " + compassPoint(p.aosAzimuth) + " " + fixed(p.aosAzimuth, 0) + " deg");
  line("TCA " + timeOfDay(p.tcaUnix) + "  max el " + fixed(p.maxElevation, 1) + " deg");
  line("LOS " + timeOfDay(p.losUnix) + "  " + compassPoint(p.losAzimuth) + " " + fixed(p.losAzimuth, 0) + " deg");
  line(countdownText(v.nowUnix, p.aosUnix, p.losUnix), p.aosUnix <= v.nowUnix ? Ink::Up : Ink::Plain);
  if (const std::optional<passes::LookSample> look = sampleOf(s, static_cast<double>(v.nowUnix))) {
    line("Azimuth    " + fixed(look->azimuthDeg, 1) + " deg");
    line("Elevation  " + fixed(look->elevationDeg, 1) + " deg");
    line("Range      " + fixed(look->rangeKm, 1) + " km");
    line("Range rate " + fixed(look->rangeRateKmPerS, 3) + " km/s");
    // A beacon of 0 or less counts as none. Otherwise the frequency shifted by the range rate
    // comes first, and the nominal one follows in brackets.
    const double beacon = s.source.beaconMHz;
    if (beacon > 0)
      line("Beacon     " +
           fixed(tracking::downlinkHz(beacon, look->rangeRateKmPerS, s.source.speedOfLightKmS) / 1e6, 6) + " MHz (" +
           fixed(beacon, 3) + ")");
    else
      line("Beacon     -");
  } else {
    line("No position now");
  }
  line("Sunlight   " + sunlitText(p) + ", visible " + visibleText(p));
  line(followLine(v, chosen.satellite), Ink::Dim);
}

// One centred line, shorter where the terminal is narrower than it.
void drawTooSmall(Frame& f) {
  const std::string least = std::to_string(kLeastViewCols) + " x " + std::to_string(kLeastViewRows);
  const std::string now = "(it is " + std::to_string(f.cols) + " x " + std::to_string(f.rows) + ")";
  std::string text = "Please make this terminal at least " + least + " characters " + now;
  // At 60 x 20 the long text needs 69 characters, so the short one of 39 is used and starts at
  // column 10.
  if (static_cast<int>(text.size()) > f.cols) text = "At least " + least + " please " + now;
  putText(f, f.rows / 2, std::max(0, (f.cols - static_cast<int>(text.size())) / 2), text, Ink::Alert);
}

}  // namespace

// Works on a copy, so the report stays whole and the list can be made again for a later now. A
// pass with its LOS exactly at now is kept.
std::vector<passes::ListedPass> viewPasses(const NextView& v) {
  std::vector<passes::ListedPass> list = v.report.passes;
  std::erase_if(list, [&](const passes::ListedPass& lp) { return lp.pass.losUnix < v.nowUnix; });
  return list;
}

// `list` must come from viewPasses for the same view, or the index points at another pass.
std::size_t chosenIndex(const NextView& v, const std::vector<passes::ListedPass>& list) {
  if (!v.chosen) return 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (PassKey{list[i].satellite, list[i].pass.aosUnix} == *v.chosen) return i;
  return 0;
}

// Stores the key of the row reached, which pins the choice even where it was only the first row by
// default. The sum is signed, so a step of -1 from row 0 clamps to 0 instead of wrapping. An empty
// list leaves the choice as it was.
void moveChoice(NextView& v, int step) {
  const std::vector<passes::ListedPass> list = viewPasses(v);
  if (list.empty()) return;
  const long i =
      std::clamp<long>(static_cast<long>(chosenIndex(v, list)) + step, 0, static_cast<long>(list.size()) - 1);
  v.chosen = PassKey{list[static_cast<std::size_t>(i)].satellite, list[static_cast<std::size_t>(i)].pass.aosUnix};
}

Frame drawNextView(const NextView& v, const std::vector<NextSatellite>& sats, int cols, int rows) {
  Frame f = platform::blankFrame(cols, rows);
  // Returning here keeps the layout below from working with sizes it has no room for.
  if (cols < kLeastViewCols || rows < kLeastViewRows) {
    drawTooSmall(f);
    return f;
  }
  drawHeader(f, v);
  const std::vector<passes::ListedPass> list = viewPasses(v);
  const std::size_t chosen = chosenIndex(v, list);
  drawList(f, v, sats, list, chosen);
  // The 3 stands for the header, the column headings and a blank row under the list. At 24 rows
  // the plot starts at row 10 and has 12 rows, the last two being held for the message and the
  // keys.
  const int plotTop = 3 + listRowsFor(rows);
  const SkyGeometry g = skyGeometryFor(rows - plotTop - 2);
  // Without passes the plot stays empty but is still drawn, and the details are left out because
  // there is no entry to index.
  SkyPlot plot;
  if (!list.empty()) plot = plotOf(v, sats[list[chosen].satellite], list[chosen].pass);
  drawSkyPlot(f, plotTop, 0, g, plot);
  if (!list.empty()) drawDetails(f, plotTop, g.cols + 3, v, sats, list[chosen]);
  if (!v.messages.empty()) putText(f, rows - 2, 0, v.messages.back(), Ink::Alert);
  putText(f, rows - 1, 0, kKeysLine, Ink::Dim);
  return f;
}

}  // namespace cli
