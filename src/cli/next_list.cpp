// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/next_list.h"

#include <algorithm>

#include "cli/countdown.h"
#include "cli/options.h"
#include "passes/pass_finder.h"

namespace cli {

namespace {

// Builds the list of passes that have not ended at the run's start and puts it out as a text
// table, as CSV or JSON records, or as alert entries. nextPassesOf does the searching and fills a
// NextPasses; the writers and alertPassesOf only read it. The satellite number in a listed pass is
// an index into the caller's satellites, and the names, counts and summaries kept beside it follow
// that same order, so none of them may be sorted or filtered alone.
constexpr std::size_t kCountdownWidth = 18;  // "up, LOS in 1:02:33"

// Fills with blanks but does not cut: text wider than the column comes back whole and pushes the
// rest of its row to the right.
std::string padded(std::string s, std::size_t width, bool right = false) {
  if (s.size() >= width) return s;
  const std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

// "2018-01-21 00:42:17": UTC is said once in the heading.
std::string whenText(std::int64_t t) {
  // With local false formatInstant ends in "Z", so dropping the last character leaves the 19
  // characters of date and time.
  const std::string s = formatInstant(t, false, ' ');
  return s.substr(0, s.size() - 1);
}

}  // namespace

std::string sunlitText(const passes::Pass& p) { return p.sunlight ? sunlightWord(*p.sunlight) : "-"; }
std::string visibleText(const passes::Pass& p) { return p.sunlight ? (p.sunlight->visible ? "yes" : "no") : "-"; }

NextPasses nextPassesOf(const std::vector<NextSatellite>& sats, const records::GroundStation& station,
                        std::int64_t nowUnix, std::int64_t endUnix, float minElevationDeg, std::ostream& err) {
  NextPasses n;
  n.report.station = station;
  n.report.startUnix = nowUnix;
  n.report.endUnix = endUnix;
  n.report.minElevation = minElevationDeg;
  n.report.countdownFrom = nowUnix;
  std::vector<passes::LookSource> sources;
  for (const NextSatellite& s : sats) {
    sources.push_back(s.source);
    n.report.names.push_back(s.source.name);
    n.report.numbers.push_back(s.source.catalogueNumber);
  }
  // The search starts before now because a pass already up would otherwise lose its real AOS. With
  // now at 100000 it starts at 78400.
  const passes::Span span{nowUnix - kLookBackSeconds, endUnix};
  const passes::SunlightContext sunlight = passes::sunlightContext(station, span.startUnix, span.endUnix);
  std::vector<std::size_t> kept(sats.size(), 0);
  n.satellites = passes::findAllPasses(
      sources, span, minElevationDeg, 0,
      [&](const passes::ListedPass& lp) {
        // A pass whose LOS is exactly now still counts as not set.
        if (lp.pass.losUnix < nowUnix) return true;
        n.passes.push_back(lp);
        // The flag goes on the stored copy, since the finder's pass is const here. An AOS exactly
        // at now is not flagged.
        if (lp.pass.aosUnix < nowUnix) n.passes.back().pass.inProgressAtStart = true;
        ++kept[lp.satellite];
        return true;
      },
      {}, &sunlight);
  // The finder's summaries also cover the hours looked back over, so counts and visibility are set
  // again from the kept passes. A satellite whose one pass ended an hour ago becomes NeverRises
  // with 0 passes; NeverSets stays as found.
  for (std::size_t i = 0; i < n.satellites.size(); ++i) {
    passes::SatelliteSummary& s = n.satellites[i];
    s.passes = kept[i];
    if (s.visibility != passes::Visibility::NeverSets)
      s.visibility = kept[i] == 0 ? passes::Visibility::NeverRises : passes::Visibility::Passes;
    if (s.error != passes::PositionError::none)
      err << noPositionLine(sources[i].name, s.noPositionFromUnix, s.error) << "\n";
  }
  return n;
}

void writeNextText(std::ostream& out, const NextPasses& n) {
  const PassesReport& r = n.report;
  out << stationLine(r.station) << "\n";
  out << "Next passes from " << whenText(r.startUnix) << " to " << whenText(r.endUnix) << " UTC, minimum elevation "
      << fixed(r.minElevation, 1) << " deg\n\n";
  if (n.passes.empty()) {
    out << "No passes.\n";
    return;
  }
  // 9 is the length of "SATELLITE", the least width that holds the heading.
  std::size_t nameWidth = 9;
  for (const passes::ListedPass& lp : n.passes) nameWidth = std::max(nameWidth, r.names[lp.satellite].size());
  out << padded("SATELLITE", nameWidth) << "  " << padded("COUNTDOWN", kCountdownWidth) << "  "
      << padded("AOS", whenText(0).size()) << "  DIR  MAX EL  DURATION  SUNLIT  VISIBLE\n";
  for (const passes::ListedPass& lp : n.passes) {
    const passes::Pass& p = lp.pass;
    out << padded(r.names[lp.satellite], nameWidth) << "  "
        << padded(countdownText(r.startUnix, p.aosUnix, p.losUnix), kCountdownWidth) << "  " << whenText(p.aosUnix)
        << "  " << padded(compassPoint(p.aosAzimuth), 3) << "  " << padded(fixed(p.maxElevation, 1), 6, true) << "  "
        << padded(durationText(p.losUnix - p.aosUnix), 8, true) << "  " << padded(sunlitText(p), 6) << "  "
        << visibleText(p) << "\n";
  }
}

// The writer from beginPasses goes through each writePass to endPasses, so the three must run in
// this order on the same stream.
void writeNextRecords(std::ostream& out, const NextPasses& n) {
  PassesWriter w = beginPasses(out, n.report);
  for (const passes::ListedPass& lp : n.passes) writePass(out, n.report, w, lp);
  endPasses(out, n.report, w, n.satellites);
}

// `sats` must be the list nextPassesOf was given, in the same order, as it is indexed by the
// satellite number of each pass.
std::vector<AlertPass> alertPassesOf(const NextPasses& n, const std::vector<NextSatellite>& sats) {
  std::vector<AlertPass> out;
  for (const passes::ListedPass& lp : n.passes) {
    const passes::Pass& p = lp.pass;
    const passes::LookSource& s = sats[lp.satellite].source;
    out.push_back({s.name, s.catalogueNumber, p.aosUnix, p.losUnix, p.aosAzimuth, p.losAzimuth, p.maxElevation});
  }
  return out;
}

}  // namespace cli
