// SPDX-License-Identifier: GPL-3.0-or-later
#include "prediction/request.h"

#include <cmath>
#include <string>

#include "basic/year.h"
#include "data/catalogue.h"
#include "data/station_file.h"
#include "engine/timebase.h"
#include "platform/error.h"
#include "platform/screen.h"
#include "console/console.h"
#include "console/numfmt.h"

namespace prediction {

namespace {

using console::dbl;
using console::formatFree;
using console::single;
using platform::Pc;

constexpr console::EntryForm kStayOnLine{false, true};
constexpr console::EntryForm kRowEnds{false, false};

constexpr int kDialogueRow = 13;

// The longest span: the 100 years (of 365.25 days) that the two-digit
// years of the time base hold. A longer one can only be a typing error;
// with it the run and its page headers would leave every year known.
constexpr double kLongestSpanHours = 876600;
// The step: at least one second, the resolution of the report's time
// column (a step of 1e-20 minutes would not even advance the day number),
// and at most the longest span.
constexpr double kShortestStepMinutes = 1.0 / 60.0;
constexpr double kLongestStepMinutes = kLongestSpanHours * 60.0;

void noticeColour(Pc& pc) { platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed); }

// The seven lines of the opening screen, on rows 1, 2, 3, 5, 7, 8 and 9.
void showOpeningScreen(Pc& pc) {
  console::ordinaryColour(pc);
  platform::cls(pc.screen);
  console::printAt(pc, 1, 1, "                     S A T E L L I T E   P R E D I C T I O N");
  console::printAt(pc, 2, 1, "                  pass tables of one satellite for your station");
  console::printAt(pc, 3, 1, "               to the SCREEN, to the PRINTER or to a FILE (A...J)");
  console::printAt(pc, 5, 1, "      VELLOR  -  satellite pass prediction and tracking for radio amateurs");
  console::printAt(pc, 7, 1, "        Kepler orbit with drift of node and perigee, Doppler of the");
  console::printAt(pc, 8, 1, "        beacon, sub-satellite point and orbit phase for every step");
  console::printAt(pc, 9, 1, "        All times are UTC: enter the start time in UTC.");
  console::drawFooter(pc);
}

// An out-of-range entry: the warning on the row above the prompt's row,
// from column 1, in light red, then the ordinary colour again.
void warnAbove(Pc& pc, int promptRow, std::string_view text) {
  platform::locate(pc.screen, promptRow > 1 ? promptRow - 1 : 1, 1);
  platform::setColor(pc.screen, platform::cga::kLightRed);
  console::printLine(pc, text);
  console::ordinaryColour(pc);
}

float askStartYear(Pc& pc) {
  for (;;) {
    float year = console::enterSingle(pc, "Start  Year (19YY) = ", kStayOnLine);
    if (year >= 1990) return year;
    int row = pc.screen.cursorRow;  // the entry stays on the prompt's row
    console::errorBeep(pc);
    warnAbove(pc, row, " enter YEAR 1990 or later !");
    platform::locate(pc.screen, row, 1);
  }
}

// Month and day: on a bad entry the prompt is asked again `back` columns
// left of where the entry ended (the start of the prompt after two digits).
float askInRange(Pc& pc, std::string_view prompt, float low, float high, std::string_view warning, int back) {
  for (;;) {
    float value = console::enterSingle(pc, prompt, kStayOnLine);
    if (value >= low && value <= high) return value;
    int row = pc.screen.cursorRow;
    int col = pc.screen.cursorCol;
    warnAbove(pc, row, warning);
    console::errorBeep(pc);
    platform::locate(pc.screen, row, col - back > 1 ? col - back : 1);
  }
}

// The start hour and minute: refused, with the warning on the row above,
// when the start label's two-digit field cannot show them (an hour of 2080
// or more); smaller values keep their meaning (25 is 1 o'clock next day).
// Mend: on DOS an hour of 2080 or more stopped the program with error 5; here it is refused and
// asked again (docs/fidelity.md, Start hour and minute).
double askStartHour(Pc& pc, bool& warned) {
  for (;;) {
    double hour = console::enterDouble(pc, "Start  UTC Time (HH) = ", kStayOnLine);
    if (console::fitsTwoDigits(hour)) return hour;
    int row = pc.screen.cursorRow;  // the entry stays on the prompt's row
    console::errorBeep(pc);
    warnAbove(pc, row, "enter HOUR 0-23 !");
    warned = true;
    console::blankAt(pc, row, 1, 79);
    platform::locate(pc.screen, row, 1);
  }
}

float askStartMinute(Pc& pc, bool& warned) {
  for (;;) {
    int row = pc.screen.cursorRow, col = pc.screen.cursorCol;  // where the prompt starts
    float minute = console::enterSingle(pc, "    Min. = ", kRowEnds);
    if (console::fitsTwoDigits(minute)) return minute;
    console::errorBeep(pc);
    warnAbove(pc, row, "enter MINUTE 0-59 !");
    warned = true;
    console::blankAt(pc, row, col, 80 - col);
    platform::locate(pc.screen, row, col);
  }
}

// Hours and minutes of the span; a span beyond the years of the time base
// is refused with the warning on the row below, as a bad step is.
// Mend: on DOS a span of 1e15 hours hung the page header's year walk; here at most 876600 hours
// (docs/fidelity.md, Span and step of a prediction).
void askSpan(Pc& pc, RequestEntries& in) {
  bool warned = false;
  for (;;) {
    int row = pc.screen.cursorRow;
    in.spanHours = console::enterDouble(pc, "Timespan in Hours    = ", kStayOnLine);
    in.spanMinutes = console::enterSingle(pc, "  + Min. = ", kRowEnds);
    if (in.spanHours + static_cast<double>(in.spanMinutes) / 60.0 <= kLongestSpanHours) {
      if (warned) {
        console::blankAt(pc, row + 1, 1, 45);
        platform::locate(pc.screen, row + 1, 1);
      }
      return;
    }
    console::errorBeep(pc);
    console::blankAt(pc, row, 1, 79);
    if (row < platform::kScrollRows) {
      platform::setColor(pc.screen, platform::cga::kLightRed);
      console::printAt(pc, row + 1, 1, "enter a SPAN of at most 876600 HOURS !");
      console::ordinaryColour(pc);
      warned = true;
    }
    platform::locate(pc.screen, row, 1);
  }
}

// A step of no minutes or fewer would never reach the end of the span, and
// one below a second hardly would.
// Mend: on DOS a tiny or huge step hung the run; here a step of 1/60 to 52596000 minutes
// (docs/fidelity.md, Span and step of a prediction).
std::string_view stepWarning(float step) {
  if (!(step > 0)) return " TIMESTEP INVALID, ENTER MORE THAN 0 MIN. !";
  if (step < kShortestStepMinutes) return " TIMESTEP INVALID, ENTER 1/60 MIN. OR MORE !";
  if (step > kLongestStepMinutes) return " TIMESTEP INVALID, ENTER AT MOST 52596000 MIN. !";
  return {};
}

float askTimeStep(Pc& pc) {
  for (;;) {
    float step = console::enterSingle(pc, "Timestep    in Min.  = ", kStayOnLine);
    int row = pc.screen.cursorRow;  // the entry stays on the prompt's row
    const std::string_view warning = stepWarning(step);
    if (warning.empty()) {
      int col = pc.screen.cursorCol;
      if (row < platform::kScrollRows) console::blankAt(pc, row + 1, 1, 48);
      platform::locate(pc.screen, row, col);
      return step;
    }
    console::errorBeep(pc);
    console::blankAt(pc, row, 1, 79);
    if (row < platform::kScrollRows) {
      console::blankAt(pc, row + 1, 1, 48);
      platform::setColor(pc.screen, platform::cga::kLightRed);
      console::printAt(pc, row + 1, 1, warning);
      console::ordinaryColour(pc);
    }
    platform::locate(pc.screen, row, 1);
  }
}

enum class DeviceChoice { Printer, Screen, File };

DeviceChoice askOutputDevice(state::Vellor& v, const PrinterService& printer, OutputChannel& ch) {
  Pc& pc = v.pc;
  constexpr std::string_view kPrompt = "OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->";
  console::print(pc, kPrompt);
  for (;;) {
    int k = console::chooseKey(pc, "PpSsFf");
    if (k == 0) {
      platform::setColor(pc.screen, platform::cga::blinking(platform::cga::kLightRed), platform::cga::kBlue, 0);
      console::errorBeep(pc);
      // Mend: on DOS enough wrong keys moved the question off the screen and stopped the program; here
      // it stops at row 1 (docs/fidelity.md, Wrong keys at the output question).
      // Two rows up, but never off the top of the screen: a row above the
      // first would be an illegal position and stop the program.
      int row = pc.screen.cursorRow - 2;
      platform::locate(pc.screen, row < 1 ? 1 : row, 1);
      console::print(pc, kPrompt);
      continue;
    }
    console::ordinaryColour(pc);
    if (k >= 3) {
      ch.pageBreak = std::string(kFourLineFeeds);
      return k <= 4 ? DeviceChoice::Screen : DeviceChoice::File;
    }
    platform::PrinterPort port = printer.readPort ? printer.readPort() : platform::PrinterPort{};
    if (checkPrinterReady(pc, port, v.printerMessage)) {
      auto job = printer.printJob;
      std::string destination = port.destination;
      ch = printerChannel([job, destination](std::string_view bytes) {
        if (job) job(destination, bytes);
      });
      return DeviceChoice::Printer;
    }
    platform::cls(pc.screen);
    platform::setColor(pc.screen, platform::cga::kLightRed);
    console::printAt(pc, 12, 20, v.printerMessage);
    console::printAt(pc, 14, 20, kCorrectAndReenterText);
    console::printLine(pc);
    console::print(pc, kPrompt);
  }
}

// The table test and the reload with its epoch test; false means the
// main menu (the messages have been shown and paused on).
bool passYearTests(state::Vellor& v, float year) {
  Pc& pc = v.pc;
  platform::cls(pc.screen);
  if (!engine::checkSiderealYears(v.siderealTable, year)) {
    console::printAt(pc, 1, 1, "CURRENT AND/OR PRECEEDING YEAR NOT IN SIEDERAL TIMETABLES     ");
    console::pauseSeconds(pc, console::kYearTestPauseSeconds);
    return false;
  }
  if (!data::reloadForYear(pc, v.catalogue, year)) return false;
  if (v.catalogue.count() < 1) {
    // No entry could answer the satellite question: say so and go back.
    platform::setColor(pc.screen, platform::cga::kLightRed);
    console::printAt(pc, 1, 1, " NO SATELLITE IN THE ELEMENT FILE SATKEPN.DAT ");
    console::printAt(pc, 3, 1, " UPDATE THE ELEMENTS FIRST (MAIN MENU, KEY U) !");
    console::ordinaryColour(pc);
    console::errorBeep(pc);
    console::pauseSeconds(pc, console::kYearTestPauseSeconds);
    return false;
  }
  return true;
}

int askSatellite(state::Vellor& v) {
  Pc& pc = v.pc;
  int count = v.catalogue.count();
  for (;;) {
    platform::cls(pc.screen);
    console::printLine(pc, " SELECT ONE OF THE FOLLOWING: ");
    console::printLine(pc);
    for (int k = 1; k <= count; ++k)
      console::printLine(pc, "ENTER No.:" + formatFree(single(static_cast<float>(k))) + " for " +
                                 v.catalogue.entries[static_cast<std::size_t>(k - 1)].name);
    console::printLine(pc);
    int n = console::enterInteger(pc, "SATELLITE No.", kRowEnds);
    if (n < 1 || n > count) continue;
    if (v.catalogue.usable(n)) return n;
    // The run could not place it: say so as the reload says a wrong year,
    // then the list again.
    console::printLine(
        pc, "ELEMENTS of SATELLITE " + v.catalogue.entries[static_cast<std::size_t>(n - 1)].name + " NOT USABLE");
    console::errorBeep(pc);
    console::pauseSeconds(pc, console::kYearTestPauseSeconds);
  }
}

void askBeaconFrequency(state::Vellor& v, int satellite) {
  Pc& pc = v.pc;
  records::ElementRecord& e = v.catalogue.entries[static_cast<std::size_t>(satellite - 1)];
  console::printAt(pc, 12, 33, "Doppler Frequency calculated for");
  console::printFree(pc, single(e.beaconFreq));
  console::print(pc, "MHz");
  platform::locate(pc.screen, 14, 33);
  float f = console::enterSingle(pc, "Enter changed Frequ. or <CR> for Default ", kRowEnds);
  if (f != 0) e.beaconFreq = f;  // for this request only: the file is not written
}

bool isDriveLetter(const std::string& s) {
  if (s.size() != 1) return false;
  char c = s[0];
  return (c >= 'A' && c <= 'J') || (c >= 'a' && c <= 'j');
}

// Asks until SATDATA.TXT could be created on a drive; the file channel.
OutputChannel askDriveAndCreate(state::Vellor& v) {
  Pc& pc = v.pc;
  for (;;) {
    console::printAt(pc, 16, 33, "WHICH DRIVE SHOULD BE USED FOR DATA-OUTPUT ?");
    platform::locate(pc.screen, 18, 36);
    std::string entry =
        console::enterText(pc, "==> enter drive identifier (A.....J): ", console::EntryForm{true, false});
    console::blankAt(pc, 16, 33, 45);
    if (!isDriveLetter(entry)) {
      noticeColour(pc);
      console::printAt(pc, 17, 36, "*** INVALID DRIVE identifier ***  ");
      console::playTune(pc, "AFCEG");
      console::pauseSeconds(pc, 1);
      platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
      console::blankAt(pc, 18, 74, 5);
      console::blankAt(pc, 17, 36, 35);
      continue;
    }
    console::blankAt(pc, 19, 33, 46);
    console::blankAt(pc, 20, 33, 46);
    char letter = entry[0];
    try {
      platform::OutputFile file =
          platform::createOutputFile(platform::resolveDosName(pc.files, entry + ":SATDATA.TXT"));
      noticeColour(pc);
      console::printAt(pc, 20, 33, std::string("SAVING DATA ON DRIVE ") + letter + ": AS FILE: SATDATA.TXT");
      platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
      return fileChannel(std::move(file), letter);
    } catch (const platform::DosError&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    noticeColour(pc);
    console::printAt(pc, 18, 33, std::string(" *** CAN'T OPEN FILE - CHECK DRIVE ") + letter + ":   ***  ");
    console::playTune(pc, "CGCGCG");
    platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
    console::blankAt(pc, 18, 33, 46);
  }
}

}  // namespace

PredictionRequest requestFrom(const RequestEntries& in) {
  PredictionRequest r;
  r.startYear = in.startYear;
  r.year = basic::twoDigitYear(in.startYear);
  r.month = in.month;
  r.day = in.day;
  r.startHour = in.hour;
  r.startMinute = in.minute;
  r.startDay = engine::dayNumberOf(engine::dayOfYear(r.year, r.month, r.day), in.hour, in.minute);
  r.spanHours = in.spanHours;
  r.spanMinutes = in.spanMinutes;
  r.endDay = r.spanHours / 24.0 + r.startDay + static_cast<double>(r.spanMinutes) / 1440.0;
  r.stepMinutes = in.stepMinutes;
  r.stepDays = static_cast<double>(r.stepMinutes) / 1440.0;
  r.minimumElevation = in.minimumElevation;
  r.satellite = in.satellite;
  r.startLabel = console::twoDigits(r.year) + "/" + console::twoDigits(r.month) + "/" + console::twoDigits(r.day) +
                 " at " + console::twoDigits(in.hour) + console::twoDigits(in.minute) + ":00 H";
  return r;
}

bool requestDialogue(state::Vellor& v, const PrinterService& printer, PredictionRequest& r, OutputChannel& ch) {
  Pc& pc = v.pc;
  r = PredictionRequest{};
  showOpeningScreen(pc);
  ch = screenChannel();  // the screen stream, page break form feed and bell
  v.station = data::loadStation(pc);
  v.constants = engine::EngineConstants{};
  v.observer = engine::setUpObserver(v.constants, v.station);
  console::ordinaryColour(pc);
  platform::locate(pc.screen, kDialogueRow, 1);

  RequestEntries in;
  in.startYear = askStartYear(pc);
  in.month = askInRange(pc, "  Month  (1-12) = ", 1, 12, " MONTHS INVALID, ENTER 1-12 !", 20);
  in.day = askInRange(pc, "   Day = ", 1, 31, " DAY INVALID, ENTER 1-31 !     ", 11);

  int row = pc.screen.cursorRow, col = pc.screen.cursorCol;
  if (row > 1) console::blankAt(pc, row - 1, 1, 45);
  platform::locate(pc.screen, row, col);
  r = requestFrom(in);
  console::printLine(pc, "   Day No.= " + formatFree(single(engine::dayOfYear(r.year, r.month, r.day))));
  console::printLine(pc);

  bool timeWarned = false;
  in.hour = askStartHour(pc, timeWarned);
  in.minute = askStartMinute(pc, timeWarned);
  if (timeWarned) {  // the warning stood on the empty row above the time
    int after = pc.screen.cursorRow;
    console::blankAt(pc, after - 2, 1, 45);
    platform::locate(pc.screen, after, 1);
  }
  askSpan(pc, in);
  in.stepMinutes = askTimeStep(pc);
  r = requestFrom(in);
  console::printLine(pc, console::formatUsing("   from ###.#######  to ###.#######", {dbl(r.startDay), dbl(r.endDay)}));
  console::printLine(pc);

  in.minimumElevation = console::enterSingle(pc, "MINIMUM ELEVATION ? (Default  0) dgr. = ", kRowEnds);

  DeviceChoice device = askOutputDevice(v, printer, ch);
  r = requestFrom(in);
  if (!passYearTests(v, r.year)) {
    ch.pending.clear();
    ch.open = false;
    return false;
  }
  in.satellite = askSatellite(v);
  r = requestFrom(in);
  askBeaconFrequency(v, r.satellite);
  if (device == DeviceChoice::File) ch = askDriveAndCreate(v);
  return true;
}

}  // namespace prediction
