// SPDX-License-Identifier: GPL-3.0-or-later
// The tracking loop: every catalogued satellite in turn against the PC
// clock, shown as a TABLE line or a GRAPH mark, the function keys F7 to
// F10 served after each satellite, until ESC.
#include <cmath>
#include <cstdlib>
#include <string>

#include "basic/basic.h"
#include "engine/timebase.h"
#include "platform/screen.h"
#include "console/console.h"
#include "console/numfmt.h"
#include "tracking/tracking.h"

#include "elements/readers.h"
#include "platform/files.h"

namespace tracking {
namespace {

using platform::Pc;
using platform::TrapState;

constexpr double kSwitchToneHz = 1800;
constexpr double kSwitchToneTicks = 1;
constexpr int kFirstTableRow = 9;  // row of entry 1
constexpr int kLastTableRow = 23;  // rows 24 and 25 hold no lines: entries 1-15 are shown
constexpr int kNameWidth = 10;
constexpr std::string_view kValueMask = "###   ###  #####    #####  ###.#   ###.#    ######    ###";
// How often the wait between TABLE passes looks at the trapped keys.
constexpr double kTrapLookSeconds = 0.1;

const records::ElementRecord& entryOf(const state::Vellor& v, int i) {
  return v.catalogue.entries[static_cast<std::size_t>(i - 1)];
}
engine::TrackPoint& pointOf(TrackingState& t, int i) { return t.points[static_cast<std::size_t>(i - 1)]; }

std::string padded(const std::string& name) {
  std::string p = name;
  if (p.size() < kNameWidth) p.resize(kNameWidth, ' ');
  return p;
}

// --- screens ------------------------------------------------------------

void buildTableScreen(state::Vellor& v) {
  Pc& pc = v.pc;
  if (platform::inGraphicsMode(pc.screen)) platform::setScreenMode(pc.screen, platform::kTextMode);
  platform::setColor(pc.screen, platform::cga::kGreen, platform::cga::kBlack, 0);
  platform::cls(pc.screen);
  platform::showCursor(pc.screen, false);
  const double length = static_cast<double>(v.station.label.size());
  console::printAt(pc, 1, static_cast<int>(basic::basicCint(40 - length / 2)), v.station.label);
  console::printAt(pc, 2, 24, "   REALTIME SATELLITE TRACKING    ");
  console::printAt(pc, 3, 29, "COORDINATES ON");
  console::printAt(pc, 4, 34, "AT");
  console::printAt(pc, 4, 46, "UTC");
  console::printAt(pc, 25, 4, "ESC = END                                      F9 = GRAPH <-> TABLE ");
  console::printAt(pc, 6, 3, "NAME or     AZ    EL    range  height  latid.  longit.   orbit   PHASE");
  console::printAt(pc, 7, 3, "DESIGNATOR  deg   deg    km      km     deg     deg       No.    <256>");
  console::printAt(pc, 8, 3, "----------  ---   ---  -----   ------  -----   -----    ------    ---");
}

void buildScreen(state::Vellor& v, TrackingState& t) {
  if (t.mode == TrackingMode::Table)
    buildTableScreen(v);
  else
    buildGraphScreen(v, t);
}

std::string valuesOf(const engine::TrackPoint& p) {
  using console::single;
  return console::formatUsing(
      kValueMask, {single(p.azimuth), single(p.elevation), single(p.range), single(p.height), single(p.latitude),
                   single(p.longitude), single(p.orbitNumber), single(p.phase)});
}

void writeTableLine(state::Vellor& v, TrackingState& t, int i) {
  Pc& pc = v.pc;
  const int row = i + kFirstTableRow - 1;
  if (row > kLastTableRow) return;  // computed, but there is no room for its line
  const engine::TrackPoint& p = pointOf(t, i);
  platform::setColor(pc.screen, platform::cga::kCyan);
  console::printAt(pc, 3, 44, t.shownDate);
  console::printAt(pc, 4, 37, t.computedAt);
  if (!v.catalogue.usable(i)) {
    // Nothing was computed for it: the name and the reason, in the colour
    // of a satellite below the horizon, and no beep.
    console::blankAt(pc, row, 15, 50);
    const std::string& name = entryOf(v, i).name;
    console::printAt(pc, row, nameColumn(name), name);
    console::printAt(pc, row, 15, "ELEMENTS NOT USABLE");
    return;
  }
  platform::setColor(pc.screen, tableLineColour(p.elevation));
  if (tableLineBeeps(p.elevation)) platform::beep(pc);
  console::blankAt(pc, row, 15, 50);
  const std::string& name = entryOf(v, i).name;
  console::printAt(pc, row, nameColumn(name), name);
  console::printAt(pc, row, 15, valuesOf(p));
}

void writeDataLine(state::Vellor& v, TrackingState& t, int i) {
  Pc& pc = v.pc;
  console::blankAt(pc, 25, 1, 68);
  const std::string& name = entryOf(v, i).name;
  console::printAt(pc, 25, nameColumn(name), name);
  console::printAt(pc, 25, 15, valuesOf(pointOf(t, i)));
  console::printAt(pc, 20, 65, platform::timeString(pc));
}

// --- computation ------------------------------------------------------------

void compute(state::Vellor& v, TrackingState& t, int i) {
  const records::ElementRecord& e = entryOf(v, i);
  const platform::CivilTime now = platform::pcClockNow(v.pc);
  const double T = clockDayNumber(now, e.epochYear);
  t.computedAt =
      console::twoDigits(now.hour) + ":" + console::twoDigits(now.minute) + ":" + console::twoDigits(now.second);
  t.shownDate = console::twoDigits(now.day) + "." + console::twoDigits(now.month) + "." + std::to_string(now.year);
  const engine::OrbitState s = engine::orbitAt(v.constants, e, T);
  v.siderealBase = engine::siderealBaseFor(v.siderealTable, e.epochYear, v.siderealBase);
  pointOf(t, i) = engine::trackPointAt(v.constants, e, s, T, v.siderealBase, v.observer);
}

// --- rotator and radio ---------------------------------------------------------

// Mend: on DOS the program drove no antenna or radio; here a daemon named in RIG.CFG or the
// environment is followed, the screens unchanged (docs/fidelity.md, Antenna and radio control).
void startRig(state::Vellor& v, TrackingState& t) {
  std::string fileText;
  if (std::optional<platform::TextReader> r =
          platform::openTextReader(platform::dosPath(v.pc.files.workDir, kRigSettingsFile))) {
    for (std::string line; platform::readTextLine(*r, line);) fileText += line;
  }
  const RigSettings settings = rigSettingsOf(fileText, rigEnvironment());
  t.rig.reset();
  t.rigSource.reset();
  t.rigSourceSet = nullptr;
  t.rigSets.clear();
  t.rigTransmitters.clear();
  if (!configured(settings)) return;
  t.rig.emplace(makeRigControl(settings));
  // Files that cannot be read leave the rig on the 1990 model and the
  // catalogue's beacon: no row of the screens is free to say so.
  if (!settings.keplerEngine) {
    if (std::optional<std::filesystem::path> orb = platform::findDosName(v.pc.files.workDir, "NASADATA.ORB")) {
      try {
        t.rigSets = elements::readElementFile(*orb).sets;
      } catch (const std::exception&) {
        t.rigSets.clear();
      }
    }
  }
  if (std::optional<std::filesystem::path> list = platform::findDosName(v.pc.files.workDir, "transmitters.json")) {
    if (auto bytes = platform::readFileStart(*list, elements::kLargestTransmitterList + 1))
      t.rigTransmitters =
          elements::readTransmitters(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
              .transmitters;
  }
}

// The chosen satellite's transmitter: RIG.CFG's (a name that matches none
// of its entries is taken as no name), else its default, else the beacon.
std::optional<RadioTransmitter> rigTransmitterOf(const TrackingState& t, const records::ElementRecord& e,
                                                 long catalogueNumber) {
  std::vector<elements::Transmitter> of;
  for (const elements::Transmitter& x : t.rigTransmitters)
    if (catalogueNumber > 0 && x.catalogueNumber == catalogueNumber) of.push_back(x);
  bool named = true;
  std::optional<RadioTransmitter> chosen = chosenTransmitter(of, t.rig->settings.transmitter, e.beaconFreq, named);
  if (!named) chosen = chosenTransmitter(of, "", e.beaconFreq, named);
  return tunedTransmitter(t.rig->settings, chosen);
}

// Once a PC-clock second, for the chosen satellite only, and only while the
// PC clock keeps to the system clock. The screens show nothing of it: no
// row of the TABLE or GRAPH screen is free for its messages.
// Mend: on DOS the clock screen set the PC's clock; here a run whose clock is off the system's by
// more than 5 s turns and tunes nothing (docs/fidelity.md, Set clock, no antenna).
void followWithRig(state::Vellor& v, TrackingState& t, int i) {
  if (!t.rig) return;
  pumpRig(*t.rig);
  takeRigMessages(*t.rig);
  const records::ElementRecord& e = entryOf(v, i);
  if (t.singleState != kOneChosen || e.name != t.chosenName || !v.catalogue.usable(i)) return;
  if (std::abs(v.pc.clock.offsetMs) > kRigClockToleranceMs) return;
  const std::int64_t second = platform::unixMsFromCivil(platform::pcClockNow(v.pc)) / 1000;
  if (second == t.rigSecond) return;
  t.rigSecond = second;
  const elements::ElementSet* set = elements::fullSetOf(e, t.rigSets);
  followTransmitter(*t.rig, rigTransmitterOf(t, e, set ? set->catalogueNumber : 0));
  if (set) {
    if (t.rigSourceSet != set) {
      t.rigSource = passes::sgp4Source(*set, v.station);
      t.rigSourceSet = set;
      t.rigMemo = {};
    }
    if (t.rigSource->refused == passes::PositionError::none) {
      steerOn(*t.rig, *t.rigSource, t.rigMemo, second);
      return;
    }
  }
  const float base = engine::siderealBaseFor(v.siderealTable, e.epochYear, v.siderealBase);
  steerAt(*t.rig, v.constants, passes::orbitOf(v.constants, e, base), v.observer, second);
}

void endRigOf(TrackingState& t) {
  if (t.rig) endRig(*t.rig);
  t.rig.reset();
}

bool isComputed(const state::Vellor& v, const TrackingState& t, int i) {
  if (!v.catalogue.usable(i)) return false;  // elements that give no position
  return t.singleState != kOneChosen || entryOf(v, i).name == t.chosenName;
}

// --- keys -----------------------------------------------------------------

void serveKey(state::Vellor& v, TrackingState& t, int key) {
  Pc& pc = v.pc;
  const bool table = t.mode == TrackingMode::Table;
  switch (key) {
    case platform::kTrapF7:
      t.speed = nextSpeed(t.speed);
      console::printAt(pc, 1, 26, std::string(1, speedDigit(t.speed)));
      break;
    case platform::kTrapF8:
      t.beepOn = t.beepOn == 1 ? 0 : 1;
      t.beepLabel = t.beepOn == 1 ? " ON" : "OFF";
      console::printAt(pc, 1, 41, t.beepLabel);
      break;
    case platform::kTrapF9:
      if (table) {
        platform::playTone(pc, kSwitchToneHz, kSwitchToneTicks);
        t.mode = TrackingMode::Graph;
      } else {
        saveMap(v);
        t.mode = TrackingMode::Table;
      }
      t.redrawPending = true;
      break;
    case platform::kTrapF10:
      if (table) {
        t.singleState = kAllSatellites;
      } else {
        t.singleState = kChoiceRequested;
        platform::playTone(pc, kSwitchToneHz, kSwitchToneTicks);
      }
      break;
    default: break;
  }
}

void serveAll(state::Vellor& v, TrackingState& t) {
  while (const std::optional<int> key = platform::takePendingTrap(v.pc.keyboard)) serveKey(v, t, *key);
}

void holdKeys(platform::Keyboard& kb) {
  for (int key : {platform::kTrapF7, platform::kTrapF8, platform::kTrapF9}) platform::setTrap(kb, key, TrapState::Held);
}

// The keys are armed in this order; a remembered press is served as soon
// as its key is armed, then presses arriving now, then all are held again.
void servicePoint(state::Vellor& v, TrackingState& t) {
  platform::Keyboard& kb = v.pc.keyboard;
  for (int key : {platform::kTrapF9, platform::kTrapF10, platform::kTrapF8, platform::kTrapF7}) {
    platform::setTrap(kb, key, TrapState::On);
    serveAll(v, t);
  }
  platform::pumpInput(v.pc);
  serveAll(v, t);
  holdKeys(kb);
  platform::setTrap(kb, platform::kTrapF10, TrapState::Held);
}

// ESC ends tracking; every other ordinary key waiting is taken and ignored.
bool escapePressed(Pc& pc) {
  const std::optional<platform::Key> k = platform::pollKey(pc);
  return k && !platform::isExtended(*k) && k->code == platform::kEscCode;
}

// --- choice of one satellite -----------------------------------------------

bool isCatalogueName(const state::Vellor& v, const std::string& name) {
  for (int i = 1; i <= v.catalogue.count(); ++i)
    if (entryOf(v, i).name == name) return true;
  return false;
}

// The name typed after `prompt` and "? " on row 25, read as a whole line:
// a comma is part of the name, so there is no "Redo from start", whose line
// end would scroll the map up. The echo stops at column 79, so the cursor
// never leaves row 25. Blanks around the answer are dropped; a name in
// double quotes is taken as it stands.
// Mend: on DOS a comma gave "Redo from start" and scrolled the map; here the answer is one line
// on row 25 and a comma part of the name (docs/fidelity.md, A comma at the map's choice prompt).
std::string readChoiceAnswer(Pc& pc, std::string_view prompt) {
  const std::string line =
      console::enterLineAsTyped(pc, prompt, {.question = true, .stayOnLine = true}, platform::kTextCols - 1);
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string answer = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (answer.front() == '"') answer = answer.substr(1, answer.find('"', 1) - 1);
  return answer;
}

void chooseSatellite(state::Vellor& v, TrackingState& t) {
  Pc& pc = v.pc;
  console::blankAt(pc, 25, 1, 79);
  platform::locate(pc.screen, 25, 1);
  std::string answer = readChoiceAnswer(pc, "SELECT stellite or hit <CR> for ALL ");
  for (;;) {
    if (answer.empty()) {
      t.singleState = kAllSatellites;
      console::blankAt(pc, 25, 1, 78);
      return;
    }
    if (isCatalogueName(v, answer)) {
      t.chosenName = answer;
      t.chosenPadded = padded(answer);
      t.singleState = kOneChosen;
      console::blankAt(pc, 25, 1, 78);
      return;
    }
    console::errorBeep(pc);
    console::blankAt(pc, 25, 1, 79);
    platform::locate(pc.screen, 25, 1);
    answer = readChoiceAnswer(pc, "Not found, try again or  <CR> for ALL ");
  }
}

void markIfSelected(state::Vellor& v, const TrackingState& t, int i) {
  if (padded(entryOf(v, i).name) == t.chosenPadded) console::printAt(v.pc, 25, 73, "SELECTED");
}

// --- the pass ----------------------------------------------------------------

void redrawIfPending(state::Vellor& v, TrackingState& t) {
  if (!t.redrawPending) return;
  platform::cls(v.pc.screen);
  v.map.firstPassDone = false;
  t.redrawPending = false;
  t.singleState = kAllSatellites;
  buildScreen(v, t);
}

void showAfterService(state::Vellor& v, TrackingState& t, int i) {
  if (t.mode == TrackingMode::Table) {
    writeTableLine(v, t, i);
    return;
  }
  if (t.singleState == kChoiceRequested) {
    chooseSatellite(v, t);
    if (t.singleState == kOneChosen) markIfSelected(v, t, i);
  } else if (t.singleState == kOneChosen) {
    markIfSelected(v, t, i);
  }
}

// One catalogue entry; false when ESC ends tracking. `drew` notes a mark.
bool trackEntry(state::Vellor& v, TrackingState& t, int i, bool& drew) {
  if (escapePressed(v.pc)) return false;
  followWithRig(v, t, i);
  if (isComputed(v, t, i)) {
    compute(v, t, i);
    if (t.mode == TrackingMode::Graph) {
      writeDataLine(v, t, i);
      const engine::TrackPoint& p = pointOf(t, i);
      // Elements far outside any real orbit (an epoch day of 1e300) can
      // still give no sub-satellite point: no mark then.
      if (std::isfinite(p.latitude) && std::isfinite(p.longitude)) {
        drawMark(v, t, i, projectToMap(p.latitude, p.longitude));
        drew = true;
      }
    }
  } else if (t.mode == TrackingMode::Graph && !v.catalogue.usable(i) && i == v.catalogue.count()) {
    v.map.firstPassDone = true;  // the pass over the catalogue ends here all the same
  }
  servicePoint(v, t);
  redrawIfPending(v, t);
  showAfterService(v, t, i);
  return true;
}

// Between passes that drew no mark: until the clock's next whole second, a
// key or a trapped key, so the loop never spins.
// Mend: on DOS the TABLE display recomputed as fast as the CPU allowed; here it waits for the
// clock's next second between passes (docs/fidelity.md, Tracking's waits).
void waitForNextSecond(Pc& pc) {
  const platform::CivilTime now = platform::pcClockNow(pc);
  double left = (1000 - now.millisecond) / 1000.0;
  while (left > 0) {
    const double slice = left < kTrapLookSeconds ? left : kTrapLookSeconds;
    if (platform::waitForKeyOrTimeout(pc, slice)) return;
    for (bool pending : pc.keyboard.pending)
      if (pending) return;
    left -= slice;
  }
}

void stopTrapping(platform::Keyboard& kb) {
  for (int key : {platform::kTrapF7, platform::kTrapF8, platform::kTrapF9, platform::kTrapF10})
    platform::setTrap(kb, key, TrapState::Off);
}

}  // namespace

void runTracking(state::Vellor& v, TrackingState& t) {
  platform::Keyboard& kb = v.pc.keyboard;
  holdKeys(kb);
  platform::setTrap(kb, platform::kTrapF10, TrapState::Off);
  t.mode = TrackingMode::Table;
  t.singleState = kAllSatellites;
  startRig(v, t);
  buildScreen(v, t);
  for (;;) {
    bool drew = false;
    const int n = v.catalogue.count();
    for (int i = 1; i <= n; ++i) {
      if (!trackEntry(v, t, i, drew)) {
        if (t.mode == TrackingMode::Graph) saveMap(v);  // the tracks stay for the next run
        stopTrapping(kb);
        endRigOf(t);
        return;
      }
    }
    if (n == 0) {  // an empty catalogue: still ESC and the keys
      if (escapePressed(v.pc)) break;
      servicePoint(v, t);
      redrawIfPending(v, t);
    }
    if (!drew) waitForNextSecond(v.pc);
  }
  if (t.mode == TrackingMode::Graph) saveMap(v);
  stopTrapping(kb);
  endRigOf(t);
}

// --- pieces ------------------------------------------------------------------

double clockDayNumber(const platform::CivilTime& c, float epochYear) {
  const float year = static_cast<float>(c.year % 100);
  const float day = engine::dayOfYear(year, static_cast<float>(c.month), static_cast<float>(c.day));
  const double T = engine::dayNumberOf(day, c.hour, c.minute, c.second);
  return engine::toEpochScale(T, year, epochYear);
}

int tableLineColour(float elevationDeg) {
  if (tableLineBeeps(elevationDeg)) return platform::cga::blinking(platform::cga::kLightRed);
  if (elevationDeg >= 0) return platform::cga::kLightRed;
  return platform::cga::kCyan;
}

bool tableLineBeeps(float elevationDeg) { return elevationDeg > 0 && elevationDeg < 1; }

int nameColumn(const std::string& name) {
  return static_cast<int>(basic::basicCint((12.0 - static_cast<double>(name.size())) / 2 + 1));
}

char speedDigit(double speed) { return static_cast<char>('0' + static_cast<int>(basic::basicIntDivide(speed, 8))); }

double nextSpeed(double speed) {
  const double next = speed - 8;
  return next < 1 ? 73 : next;
}

}  // namespace tracking
