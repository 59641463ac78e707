// SPDX-License-Identifier: GPL-3.0-or-later
// One prediction run: steps through the requested span, asks the orbit
// engine where the satellite stands, and writes the visible points as a
// paged pass table to the request's channel.
#pragma once
#include <functional>
#include <string>

#include "engine/orbit.h"
#include "prediction/output_channel.h"
#include "state/vellor.h"

namespace prediction {

struct PredictionRequest {
  float startYear = 0;  // four digits, 1990 or later
  float year = 0;       // its last two digits
  float month = 0, day = 0;
  double startDay = 0;  // day number on the current year's scale
  double startHour = 0;
  float startMinute = 0;
  double spanHours = 0;
  float spanMinutes = 0;
  double endDay = 0;
  float stepMinutes = 0;
  double stepDays = 0;
  float minimumElevation = 0;  // degrees
  int satellite = 0;           // catalogue entry, 1-based
  std::string startLabel;      // "90/04/15 at 1230:00 H"
};

// "No visible point written yet" for last day and last orbit.
constexpr float kNone = 90000000.0f;

// HHMM:SS of the instant T (its fraction of the day), floor of the seconds.
std::string timeOfDayField(double T, float day);
void appendTimeOfDay(std::string& out, double T, float day);  // the same, added to `out`
// The 63-character row of one visible point, without the line end.
std::string dataRow(double T, float day, const engine::TrackPoint& p);
void appendDataRow(std::string& out, double T, float day, const engine::TrackPoint& p);

// The year in which the calendar walk of `dateOfDayNumber(day, epochYear)`
// ends, as a two-digit year (one more than epochYear past its last day).
float yearOfWalk(float wholeDay, float epochYear);

// One point the report writes, as data: T on the element set's scale, its
// whole day and the track point (the command line's CSV and JSON forms).
struct ReportRow {
  double T = 0;
  float day = 0;
  engine::TrackPoint point;
};
using ReportRowSink = std::function<void(const ReportRow&)>;

// The day numbers a run computes, on the element set's scale: the start
// and the end of the request moved onto that scale, and the step in days.
struct RunSteps {
  double start = 0;  // not computed itself: the first instant is one step after it
  double end = 0;
  double step = 0;
};
RunSteps runStepsOf(const PredictionRequest& r, float epochYear);
// Calls `at` with each instant of the run, in order: start + step, then a
// step more each time (the step added to the sum, so the instants keep its
// roundings), up to and including the first at or past the end. Returns
// the last.
template <class At>
double forEachStep(const RunSteps& s, At&& at) {
  double T = s.start;
  for (;;) {
    T += s.step;
    at(T);
    if (T >= s.end) return T;
  }
}

// Runs the request to its end: header block, pages, closing page-break
// text. Progress lines go to the screen when the channel is not the screen.
// Closes the channel; a write failure throws DosError. `onRow`, when set,
// is told every data row as it is written.
void runReport(state::Vellor& v, const PredictionRequest& r, OutputChannel& ch, const ReportRowSink& onRow = {});

}  // namespace prediction
