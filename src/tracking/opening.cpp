// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time screen before tracking: credits, the clock's date and
// time, the two entries that set the PC clock (as UTC), then the
// preparation of marks, station and observer and the two year tests.
#include <string>

#include "data/catalogue.h"
#include "data/station_file.h"
#include "basic/year.h"
#include "engine/timebase.h"
#include "platform/screen.h"
#include "console/console.h"
#include "tracking/tracking.h"

namespace tracking {
namespace {

using platform::Pc;

constexpr int kEntryRow = 20;
constexpr int kAnswerColumn = 54;
constexpr console::EntryForm kPlainEntry{false, false};

void showCredits(Pc& pc) {
  console::printAt(pc, 2, 21, "R E A L T I M E   T R A C K I N G");
  console::printAt(pc, 4, 27, "of all catalogued satellites");
  console::printAt(pc, 7, 12, "as a live TABLE of look angles or as marks on a world MAP");
  console::printAt(pc, 9, 27, "VELLOR for radio amateurs");
  console::printAt(pc, 10, 27, "Kepler orbits with secular drift");
  console::printAt(pc, 11, 27, "All times are UTC");
  console::drawFooterInCurrentColour(pc);
}

// Rows 15 and 16; they keep what they show while the entries are made.
void showClock(Pc& pc, const std::string& shownDate) {
  platform::showCursor(pc.screen, false);
  console::printAt(pc, 15, 30, "UTC DATE  = " + shownDate);
  console::printAt(pc, 16, 30, "UTC TIME  = " + platform::timeString(pc));
}

std::string askLine(Pc& pc, std::string_view prompt) {
  console::printAt(pc, kEntryRow, 3, prompt);
  console::print(pc, console::kEnterSymbol);
  platform::locate(pc.screen, kEntryRow, kAnswerColumn);
  return console::enterText(pc, " ", kPlainEntry);
}

// An answer the clock refuses leaves it as it was, without a message.
void askDate(Pc& pc) {
  const std::string answer = askLine(pc, "ENTER NEW UTC-DATE       (DD-MM-YY)?..  or  ");
  if (answer.empty()) {
    platform::setPcDate(pc, platform::dateString(pc));
    return;
  }
  platform::setPcDate(pc, clockDateFromAnswer(answer));
}

void askTime(Pc& pc) {
  console::blankAt(pc, kEntryRow, 50, 13);
  const std::string answer = askLine(pc, "ENTER NEW UTC-TIME  (HH:MM:SS)?..  or       ");
  // An empty answer sets the clock to its own reading in whole seconds.
  platform::setPcTime(pc, answer.empty() ? platform::timeString(pc) : answer);
}

void openingScreen(state::Vellor& v, TrackingState& t) {
  Pc& pc = v.pc;
  platform::cls(pc.screen);
  pc.screen.keyLineVisible = false;
  platform::setScreenMode(pc.screen, platform::kGraphicsMode);
  t.speed = kStartSpeed;
  t.beepLabel = " ON";
  t.beepOn = 1;
  platform::setColorSelect(pc.screen.graphics, platform::cga::kLightGreen);
  showCredits(pc);
  t.shownDate = shownDateOf(platform::dateString(pc));
  showClock(pc, t.shownDate);
  askDate(pc);
  t.shownDate = shownDateOf(platform::dateString(pc));
  askTime(pc);
}

// Marks, constants, station, observer and the year tests; false sends the
// user back to the main menu (the message has been shown and paused on).
bool prepare(state::Vellor& v) {
  Pc& pc = v.pc;
  platform::cls(pc.screen);
  platform::cls(pc.screen);
  prepareMarkImages(pc, v.map);
  v.constants = engine::EngineConstants{};
  v.station = data::loadStation(pc);
  v.observer = engine::setUpObserver(v.constants, v.station);
  const float year = static_cast<float>(platform::pcClockNow(pc).year % 100);
  platform::cls(pc.screen);
  if (!engine::checkSiderealYears(v.siderealTable, year)) {
    console::printAt(pc, 1, 1, "Requested and/or preceeding YEAR NOT in the SIDERAL TIMETABLES.  ");
    console::pauseSeconds(pc, console::kYearTestPauseSeconds);
    return false;
  }
  return data::reloadForYear(pc, v.catalogue, year);
}

}  // namespace

std::string shownDateOf(const std::string& dateText) {
  // "mm-dd-yyyy"
  if (dateText.size() < 10) return dateText;
  return dateText.substr(3, 2) + "." + dateText.substr(0, 2) + "." + dateText.substr(6, 4);
}

std::string clockDateFromAnswer(const std::string& answer) {
  auto part = [&](std::size_t from, std::size_t count) {
    return from < answer.size() ? answer.substr(from, count) : std::string();
  };
  const std::string lastTwo = answer.size() >= 2 ? answer.substr(answer.size() - 2) : answer;
  const std::string date = part(3, 3) + part(0, 3) + lastTwo;
  // Only the full layout mm-dd-yy gets its century; anything else goes to
  // the clock as it stands, which refuses what it cannot read.
  auto digit = [&](std::size_t i) { return date[i] >= '0' && date[i] <= '9'; };
  const bool layout = date.size() == 8 && digit(0) && digit(1) && digit(3) && digit(4) && digit(6) && digit(7) &&
                      (date[2] == '-' || date[2] == '/') && (date[5] == '-' || date[5] == '/');
  if (!layout) return date;
  const float yy = static_cast<float>((date[6] - '0') * 10 + (date[7] - '0'));
  return date.substr(0, 6) + std::to_string(basic::fullYear(yy));
}

void runTrackingPath(state::Vellor& v) {
  TrackingState t;
  openingScreen(v, t);
  if (prepare(v)) runTracking(v, t);
  platform::setScreenMode(v.pc.screen, platform::kTextMode);
}

}  // namespace tracking
