#include "cli/next_list.h"

#include <algorithm>

#include "cli/countdown.h"
#include "cli/options.h"

namespace cli {

namespace {

constexpr std::size_t kCountdownWidth = 18;  // "up, LOS in 1:02:33"

std::string padded(std::string s, std::size_t width, bool right = false) {
  if (s.size() >= width) return s;
  const std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

// "2018-01-21 00:42:17": UTC is said once in the heading.
std::string whenText(std::int64_t t) {
  const std::string s = formatInstant(t, false, ' ');
  return s.substr(0, s.size() - 1);
}

passes::SatellitePasses fromNow(passes::SatellitePasses found, std::int64_t nowUnix) {
  std::erase_if(found.passes, [&](const passes::Pass& p) { return p.losUnix < nowUnix; });
  for (passes::Pass& p : found.passes)
    if (p.aosUnix < nowUnix) p.inProgressAtStart = true;
  if (found.visibility != passes::Visibility::NeverSets)
    found.visibility = found.passes.empty() ? passes::Visibility::NeverRises : passes::Visibility::Passes;
  return found;
}

}  // namespace

PassesReport nextPassesReport(const std::vector<SkySatellite>& sats, const records::GroundStation& station,
                              std::int64_t nowUnix, std::int64_t endUnix, float minElevationDeg, std::ostream& err) {
  PassesReport r;
  r.station = station;
  r.startUnix = nowUnix;
  r.endUnix = endUnix;
  r.minElevation = minElevationDeg;
  r.countdownFrom = nowUnix;
  for (const SkySatellite& s : sats) {
    r.names.push_back(s.name);
    r.results.push_back(fromNow(s.passesIn({nowUnix - kLookBackSeconds, endUnix}, minElevationDeg, err), nowUnix));
  }
  return r;
}

void writeNextText(std::ostream& out, const PassesReport& r, std::int64_t nowUnix) {
  out << stationLine(r.station) << "\n";
  out << "Next passes from " << whenText(r.startUnix) << " to " << whenText(r.endUnix) << " UTC, minimum elevation "
      << fixed(r.minElevation, 1) << " deg\n\n";
  const std::vector<ListedPass> list = passesInTimeOrder(r);
  if (list.empty()) {
    out << "No passes.\n";
    return;
  }
  std::size_t nameWidth = 9;
  for (const ListedPass& lp : list) nameWidth = std::max(nameWidth, r.names[lp.satellite].size());
  out << padded("SATELLITE", nameWidth) << "  " << padded("COUNTDOWN", kCountdownWidth) << "  "
      << padded("AOS", whenText(0).size()) << "  DIR  MAX EL  DURATION  SUNLIT  VISIBLE\n";
  for (const ListedPass& lp : list) {
    const passes::Pass& p = *lp.pass;
    out << padded(r.names[lp.satellite], nameWidth) << "  "
        << padded(countdownText(nowUnix, p.aosUnix, p.losUnix), kCountdownWidth) << "  " << whenText(p.aosUnix) << "  "
        << padded(compassPoint(p.aosAzimuth), 3) << "  " << padded(fixed(p.maxElevation, 1), 6, true) << "  "
        << padded(durationText(p.losUnix - p.aosUnix), 8, true) << "  " << padded("-", 6) << "  -\n";
  }
}

std::vector<AlertPass> alertPassesOf(const PassesReport& r, const std::vector<SkySatellite>& sats) {
  std::vector<AlertPass> out;
  for (const ListedPass& lp : passesInTimeOrder(r)) {
    const passes::Pass& p = *lp.pass;
    out.push_back({sats[lp.satellite].name, sats[lp.satellite].catalogueNumber, p.aosUnix, p.losUnix, p.aosAzimuth,
                   p.losAzimuth, p.maxElevation});
  }
  return out;
}

}  // namespace cli
