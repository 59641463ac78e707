// SPDX-License-Identifier: GPL-3.0-or-later
#include "prediction/report.h"

#include <cmath>

#include "engine/timebase.h"
#include "console/console.h"
#include "console/numfmt.h"

namespace prediction {

namespace {

using console::dbl;
using console::formatFree;
using console::formatUsing;
using console::single;

constexpr std::string_view kColumnHeader1 = " U.T.C.    AZ    EL  DOPPLER   RANGE   HEIGHT  LAT.  LONG.  PHASE";
constexpr std::string_view kColumnHeader2 = "HHMM:SS   dgr:  dgr:   Hz       km       km    dgr.   dgr.  <256>";
// The masks of a data row and of the progress lines, each taken apart once.
const console::UsingMask& rowMaskLook() {  // azimuth, elevation, Doppler Hz
  static const console::UsingMask mask = console::parseUsingMask("   ###   ###  #####");
  return mask;
}
const console::UsingMask& rowMaskPlace() {  // range, height, latitude, longitude, phase
  static const console::UsingMask mask = console::parseUsingMask("    #####    #####  ###.#  ###.#  ###");
  return mask;
}
const console::UsingMask& nowMask() {
  static const console::UsingMask mask = console::parseUsingMask("  NOW CALCULATING AT DAY  ###.#######");
  return mask;
}

constexpr int kValueColumn = 20, kStartColumn = 40;
constexpr int kPageColumn = 71, kHeaderIndent = 14, kOrbitColumn = 20;
constexpr std::int64_t kPresentEveryMs = 100;

// The progress lines of a run that does not go to the screen.
struct Progress {
  bool shown = false;
  std::string startLine, endLine;
  std::int64_t lastPresentMs = -1;  // -1: nothing shown yet, -2: not presented yet
  unsigned sinceClock = 0;          // instants since the clock was read
};

void showNow(platform::Pc& pc, double T) { console::printAt(pc, 23, 33, formatUsing(nowMask(), {dbl(T)})); }

// Called at every computed instant. What a person sees is what the
// presenter copies out, so the running day is written into the screen
// when it is shown (at most every 100 ms) and once more at the end of the
// run; formatting it at each of tens of thousands of steps would cost more
// than the orbit computation itself.
void showProgress(platform::Pc& pc, Progress& p, double T) {
  if (!p.shown) return;
  if (p.lastPresentMs == -1) {  // first instant: all three lines
    console::printAt(pc, 21, 33, p.startLine);
    console::printAt(pc, 22, 33, p.endLine);
    showNow(pc, T);
    p.lastPresentMs = -2;
  }
  if (!pc.host.monotonicMs || !pc.host.present) return;
  // The clock is read every 64th instant: well under a millisecond of
  // computing apart, and the cost of reading it stays out of the run.
  if (p.lastPresentMs >= 0 && (++p.sinceClock & 63) != 0) return;
  std::int64_t now = pc.host.monotonicMs();
  if (p.lastPresentMs < 0 || now - p.lastPresentMs >= kPresentEveryMs) {
    p.lastPresentMs = now;
    showNow(pc, T);
    platform::present(pc);
  }
}

void showLastProgress(platform::Pc& pc, const Progress& p, double T) {
  if (p.shown) showNow(pc, T);
}

void writeHeaderBlock(state::Vellor& v, const PredictionRequest& r, OutputChannel& ch,
                      const records::ElementRecord& e) {
  platform::Pc& pc = v.pc;
  if (ch.kind == ChannelKind::Screen) platform::cls(pc.screen);
  writeLine(pc, ch);
  writeLine(pc, ch, "ORBIT DATA for   " + e.name);
  writeLine(pc, ch);
  writeLine(pc, ch, "Referenz Epoche = " + formatFree(single(e.epochYear)) + " +" + formatFree(dbl(e.epochDay)));
  writeLine(pc, ch,
            "START PERIOD" + formatFree(single(r.year)) + " +" + formatFree(dbl(r.startDay)) + " = " + r.startLabel);
  writeLine(pc, ch);
  writeText(pc, ch, "Parameter");
  tabTo(pc, ch, kValueColumn);
  writeText(pc, ch, "Reference");
  tabTo(pc, ch, kStartColumn);
  writeLine(pc, ch, "Start");
}

void writeParameter(platform::Pc& pc, OutputChannel& ch, std::string_view label, console::BasicNumber reference) {
  writeText(pc, ch, label);
  tabTo(pc, ch, kValueColumn);
  writeLine(pc, ch, formatFree(reference));
}

void writeParameter(platform::Pc& pc, OutputChannel& ch, std::string_view label, console::BasicNumber reference,
                    console::BasicNumber start) {
  writeText(pc, ch, label);
  tabTo(pc, ch, kValueColumn);
  writeText(pc, ch, formatFree(reference));
  tabTo(pc, ch, kStartColumn);
  writeLine(pc, ch, formatFree(start));
}

void writeParameterTable(platform::Pc& pc, OutputChannel& ch, const engine::EngineConstants& c,
                         const records::ElementRecord& e, const engine::OrbitState& s) {
  // Degrees of the mean anomaly, with the engine's own degree factor.
  float degreeFactor = static_cast<float>(static_cast<double>(c.pi) / 180.0);
  float meanAnomalyDeg = static_cast<float>(static_cast<double>(s.meanAnomaly) / static_cast<double>(degreeFactor));
  writeParameter(pc, ch, "Orbit Number ", single(e.epochOrbit), single(s.orbitNumber));
  writeParameter(pc, ch, "Mean Anomaly ", single(e.meanAnomaly), single(meanAnomalyDeg));
  writeParameter(pc, ch, "Inclination  ", single(e.inclination));
  writeParameter(pc, ch, "Eccentricity ", single(e.eccentricity));
  writeParameter(pc, ch, "Mean Motion  ", dbl(e.meanMotion));
  writeParameter(pc, ch, "S.M.A.,km    ", single(s.a));
  writeParameter(pc, ch, "Arg. Perigee ", single(e.argPerigee), single(s.argPerigee));
  writeParameter(pc, ch, "R. A. A. N.  ", single(e.raan), single(s.raan));
  writeParameter(pc, ch, "Freq.,MHz    ", single(e.beaconFreq));
}

void writePageHeader(state::Vellor& v, const PredictionRequest& r, OutputChannel& ch, const records::ElementRecord& e,
                     float day) {
  platform::Pc& pc = v.pc;
  const records::GroundStation& st = v.station;
  writeText(pc, ch,
            ch.pageBreak + st.label + "  W.LONG.=" + formatFree(single(st.westLongitude)) +
                " LATITUDE=" + formatFree(single(st.latitude)) + "Height=" + formatFree(dbl(st.height)));
  v.page += 1;
  tabTo(pc, ch, kPageColumn);
  writeLine(pc, ch, "Page  " + formatFree(single(v.page)));
  tabTo(pc, ch, kHeaderIndent);
  writeLine(pc, ch, " - - Minnimal Ant.Elevation = " + formatFree(single(r.minimumElevation)) + "Degrees-");
  writeLine(pc, ch);
  engine::CalendarDate date = engine::dateOfDayNumber(day, e.epochYear);
  // The year of the date shown: the start year, or a later one when the
  // run has walked past the end of the year. The walk counts from the
  // epoch year, which is the start's year or the one before it (99 before
  // 00), so the years walked are counted from there.
  float epochLag = std::fmod(r.year - e.epochYear + 100.0f, 100.0f);
  float shownYear = r.startYear - epochLag + (yearOfWalk(day, e.epochYear) - e.epochYear);
  tabTo(pc, ch, kHeaderIndent);
  writeLine(pc, ch,
            "- - DAY No." + formatFree(single(day)) + "- - -  " + formatFree(single(date.dayOfMonth)) + ". " +
                date.monthName + formatFree(single(shownYear)) + "- - -");
  writeLine(pc, ch);
}

void writeOrbitSeparator(platform::Pc& pc, OutputChannel& ch, float orbit) {
  tabTo(pc, ch, kOrbitColumn);
  writeLine(pc, ch, "- - - ORBIT  No." + formatFree(single(orbit)) + "- - -");
}

// BASIC INT: the floor, kept in a single.
float floorToSingle(double x) { return static_cast<float>(std::floor(x)); }

}  // namespace

void appendTimeOfDay(std::string& out, double T, float day) {
  double f = T - static_cast<double>(day);
  float s = floorToSingle(f * 86400.0);
  float h = floorToSingle(static_cast<double>(s) / 3600.0 + 0.000001);
  float m = floorToSingle((static_cast<double>(s) - 3600.0 * h) / 60.0 + 0.000001);
  s = static_cast<float>(static_cast<double>(s) - 3600.0 * h - 60.0 * m);
  console::appendTwoDigits(out, h);
  console::appendTwoDigits(out, m);
  out += ':';
  console::appendTwoDigits(out, s);
}

std::string timeOfDayField(double T, float day) {
  std::string out;
  appendTimeOfDay(out, T, day);
  return out;
}

void appendDataRow(std::string& out, double T, float day, const engine::TrackPoint& p) {
  appendTimeOfDay(out, T, day);
  console::appendUsing(out, rowMaskLook(), {single(p.azimuth), single(p.elevation), single(p.doppler)});
  console::appendUsing(out, rowMaskPlace(),
                       {single(p.range), single(p.height), single(p.latitude), single(p.longitude), single(p.phase)});
}

std::string dataRow(double T, float day, const engine::TrackPoint& p) {
  std::string out;
  appendDataRow(out, T, day, p);
  return out;
}

// Mend: on DOS the page header printed the start year after the date rolled into January; here
// the year the walk ended in (docs/fidelity.md, Page header across the new year).
float yearOfWalk(float wholeDay, float epochYear) {
  // The walk's own length of a year: day 366 is still in December only in
  // the years it takes for leap years.
  auto lengthOf = [](float y) { return engine::dateOfDayNumber(366.0f, y).monthName == "DECEMBER" ? 366.0f : 365.0f; };
  if (!std::isfinite(wholeDay) || !std::isfinite(epochYear)) return epochYear;
  // Whole four-year cycles of 1461 days first, as the date walk skips
  // them (its leap rule repeats every four years): a day number far off
  // needs no long walk, and one whose float no longer changes by a year's
  // length cannot keep the walk going.
  constexpr double kCycleDays = 1461.0;
  double cycles = 0, day = wholeDay;
  if (day > kCycleDays) {
    cycles = std::floor((day - 1.0) / kCycleDays);
    day = std::fmod(day - 1.0, kCycleDays) + 1.0;  // exact, 1 to 1461, however large the day
  }
  float y = static_cast<float>(epochYear + 4.0 * cycles);
  float d = static_cast<float>(day);
  while (d > lengthOf(y)) {
    d -= lengthOf(y);
    y += 1.0f;
  }
  return y;
}

RunSteps runStepsOf(const PredictionRequest& r, float epochYear) {
  return {engine::toEpochScale(r.startDay, r.year, epochYear), engine::toEpochScale(r.endDay, r.year, epochYear),
          r.stepDays};
}

void runReport(state::Vellor& v, const PredictionRequest& r, OutputChannel& ch, const ReportRowSink& onRow) {
  platform::Pc& pc = v.pc;
  records::ElementRecord& e = v.catalogue.entries.at(static_cast<std::size_t>(r.satellite - 1));
  const engine::EngineConstants& c = v.constants;
  try {
    writeHeaderBlock(v, r, ch, e);

    const RunSteps steps = runStepsOf(r, e.epochYear);
    v.siderealBase = engine::siderealBaseFor(v.siderealTable, e.epochYear, v.siderealBase);
    const float G0 = v.siderealBase;

    Progress progress;
    if (ch.kind != ChannelKind::Screen) {
      progress.shown = true;
      // All three days on the element set's scale, so they compare at a glance.
      progress.startLine = formatUsing("START CALCULATION AT DAY  ###.#######", {dbl(steps.start)});
      progress.endLine = formatUsing("  END CALCULATION AT DAY  ###.#######", {dbl(steps.end)});
    }

    // The element-set terms once per run; each step then gives the same
    // state as orbitAt from the elements alone.
    const engine::ElementTerms terms = engine::elementTermsOf(c, e);
    engine::OrbitState s = engine::orbitAt(terms, e, steps.start);
    showProgress(pc, progress, steps.start);
    writeParameterTable(pc, ch, c, e, s);

    float lastDay = kNone, lastOrbit = kNone;
    std::string row;  // one buffer for every data row of the run
    const double last = forEachStep(steps, [&](double T) {
      float day = floorToSingle(T);
      s = engine::orbitAt(terms, e, T);
      showProgress(pc, progress, T);
      if (day != lastDay) {
        lastDay = kNone;
        lastOrbit = kNone;
      }
      engine::TrackPoint p = engine::trackPointAt(c, e, s, T, G0, v.observer);
      p.orbitNumber = s.orbitNumber;
      p.phase = s.phase;
      engine::addRangeRate(c, p, v.rangeRate, T, e.beaconFreq);
      if (p.elevation >= r.minimumElevation) {
        if (day != lastDay) {
          writePageHeader(v, r, ch, e, day);
          lastDay = day;
          writeLine(pc, ch, kColumnHeader1);
          writeLine(pc, ch, kColumnHeader2);
        }
        if (p.orbitNumber != lastOrbit) {
          writeOrbitSeparator(pc, ch, p.orbitNumber);
          lastOrbit = p.orbitNumber;
        }
        row.clear();
        appendDataRow(row, T, day, p);
        writeLine(pc, ch, row);
        if (onRow) onRow(ReportRow{T, day, p});
      }
    });
    showLastProgress(pc, progress, last);
    writeLine(pc, ch, ch.pageBreak);
  } catch (...) {
    // Release the file or job before the failure goes on to the trap; what
    // was not written is not reported as saved.
    ch.pending.clear();
    ch.printJob = nullptr;
    try {
      closeChannel(ch);
    } catch (...) {
    }
    throw;
  }
  closeChannel(ch);
}

}  // namespace prediction
