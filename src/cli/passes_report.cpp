#include "cli/passes_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/options.h"

namespace cli {

namespace {

std::string trimmed(const std::string& s) {
  std::size_t end = s.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string stationLine(const records::GroundStation& st) {
  double lat = st.latitude, lon = eastLongitudeOf(st.westLongitude);
  std::string where = fixed(std::fabs(lat), 3) + (lat < 0 ? " S, " : " N, ") + fixed(std::fabs(lon), 3) +
                      (lon < 0 ? " W, " : " E, ") + fixed(st.height, 0) + " m";
  std::string label = trimmed(st.label);
  return label.empty() ? "Station at " + where : "Station " + label + " at " + where;
}

std::string duration(std::int64_t seconds) {
  char buf[32];
  if (seconds >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return buf;
}

// Azimuths in whole degrees for people: 359.6 is written 0, never 360.
std::string wholeAzimuth(float az) {
  long a = std::lround(az);
  return std::to_string(a >= 360 ? a - 360 : a);
}

std::string pad(std::string s, std::size_t width, bool right = false) {
  if (s.size() >= width) return s;
  std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

std::string note(const passes::Pass& p) {
  if (p.inProgressAtStart && p.inProgressAtEnd) return "up at start and end";
  if (p.inProgressAtStart) return "up at start";
  if (p.inProgressAtEnd) return "up at end";
  return "";
}

const char* visibilityName(passes::Visibility v) {
  switch (v) {
    case passes::Visibility::NeverRises: return "never-rises";
    case passes::Visibility::NeverSets: return "never-sets";
    default: return "passes";
  }
}

// Two decimals for data: the finder's angles are 32-bit values.
double rounded2(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }
// A station's place: 4 decimals of a degree are 11 m, finer than a locator of 8 characters.
double rounded4(double v) { return std::round(v * 1e4) / 1e4; }

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::vector<ListedPass> passesInTimeOrder(const PassesReport& r) {
  std::vector<ListedPass> all;
  for (std::size_t i = 0; i < r.results.size(); ++i)
    for (const passes::Pass& p : r.results[i].passes) all.push_back({i, &p});
  std::stable_sort(all.begin(), all.end(),
                   [](const ListedPass& a, const ListedPass& b) { return a.pass->aosUnix < b.pass->aosUnix; });
  return all;
}

void writePassesText(std::ostream& out, const PassesReport& r) {
  const bool local = r.local;
  auto when = [&](std::int64_t t) {
    std::string s = formatInstant(t, local, ' ');
    return local ? s : s.substr(0, s.size() - 1);  // UTC is said once in the heading
  };
  out << stationLine(r.station) << "\n";
  out << "Passes from " << when(r.startUnix) << " to " << when(r.endUnix) << (local ? "" : " UTC")
      << ", minimum elevation " << fixed(r.minElevation, 1) << " deg\n\n";
  std::vector<ListedPass> list = passesInTimeOrder(r);
  std::size_t nameWidth = 9;
  for (const ListedPass& lp : list) nameWidth = std::max(nameWidth, r.names[lp.satellite].size());
  const std::size_t timeWidth = when(r.startUnix).size();
  if (list.empty()) {
    out << "No passes.\n";
  } else {
    out << pad("SATELLITE", nameWidth) << "  " << pad("AOS", timeWidth) << "   AZ  " << pad("TCA", timeWidth)
        << "  MAX EL   AZ  " << pad("LOS", timeWidth) << "   AZ  DURATION\n";
    for (const ListedPass& lp : list) {
      const passes::Pass& p = *lp.pass;
      std::string line = pad(r.names[lp.satellite], nameWidth) + "  " + when(p.aosUnix) + "  " +
                         pad(wholeAzimuth(p.aosAzimuth), 3, true) + "  " + when(p.tcaUnix) + "  " +
                         pad(fixed(p.maxElevation, 1), 6, true) + "  " + pad(wholeAzimuth(p.tcaAzimuth), 3, true) +
                         "  " + when(p.losUnix) + "  " + pad(wholeAzimuth(p.losAzimuth), 3, true) + "  " +
                         pad(duration(p.losUnix - p.aosUnix), 8, true);
      std::string n = note(p);
      out << line << (n.empty() ? "" : "  " + n) << "\n";
    }
  }
  bool headed = false;
  for (std::size_t i = 0; i < r.results.size(); ++i) {
    passes::Visibility v = r.results[i].visibility;
    if (v == passes::Visibility::Passes) continue;
    if (!headed) out << "\n";
    headed = true;
    if (v == passes::Visibility::NeverRises)
      out << r.names[i] << " never rises above " << fixed(r.minElevation, 1) << " deg in this span\n";
    else
      out << r.names[i] << " never sets: above " << fixed(r.minElevation, 1) << " deg for the whole span\n";
  }
}

void writePassesCsv(std::ostream& out, const PassesReport& r) {
  out << "satellite,aos,aos_azimuth_deg,tca,max_elevation_deg,tca_azimuth_deg,los,los_azimuth_deg,"
         "duration_s,in_progress_at_start,in_progress_at_end\n";
  for (const ListedPass& lp : passesInTimeOrder(r)) {
    const passes::Pass& p = *lp.pass;
    out << csvField(r.names[lp.satellite]) << "," << formatInstant(p.aosUnix, r.local) << "," << fixed(p.aosAzimuth, 2)
        << "," << formatInstant(p.tcaUnix, r.local) << "," << fixed(p.maxElevation, 2) << "," << fixed(p.tcaAzimuth, 2)
        << "," << formatInstant(p.losUnix, r.local) << "," << fixed(p.losAzimuth, 2) << "," << (p.losUnix - p.aosUnix)
        << "," << (p.inProgressAtStart ? "true" : "false") << "," << (p.inProgressAtEnd ? "true" : "false") << "\n";
  }
}

void writePassesJson(std::ostream& out, const PassesReport& r) {
  using nlohmann::ordered_json;
  ordered_json doc;
  doc["station"] = {{"callsign", trimmed(r.station.callSign)},
                    {"location", trimmed(r.station.location)},
                    {"latitude_deg", rounded4(r.station.latitude)},
                    {"longitude_deg", rounded4(eastLongitudeOf(r.station.westLongitude))},
                    {"height_m", r.station.height}};
  doc["span"] = {{"start", formatInstant(r.startUnix, r.local)},
                 {"end", formatInstant(r.endUnix, r.local)},
                 {"min_elevation_deg", rounded2(r.minElevation)}};
  ordered_json list = ordered_json::array();
  for (const ListedPass& lp : passesInTimeOrder(r)) {
    const passes::Pass& p = *lp.pass;
    list.push_back({{"satellite", r.names[lp.satellite]},
                    {"aos", formatInstant(p.aosUnix, r.local)},
                    {"aos_azimuth_deg", rounded2(p.aosAzimuth)},
                    {"tca", formatInstant(p.tcaUnix, r.local)},
                    {"max_elevation_deg", rounded2(p.maxElevation)},
                    {"tca_azimuth_deg", rounded2(p.tcaAzimuth)},
                    {"los", formatInstant(p.losUnix, r.local)},
                    {"los_azimuth_deg", rounded2(p.losAzimuth)},
                    {"duration_s", p.losUnix - p.aosUnix},
                    {"in_progress_at_start", p.inProgressAtStart},
                    {"in_progress_at_end", p.inProgressAtEnd}});
  }
  doc["passes"] = list;
  ordered_json sats = ordered_json::array();
  for (std::size_t i = 0; i < r.results.size(); ++i)
    sats.push_back({{"name", r.names[i]},
                    {"visibility", visibilityName(r.results[i].visibility)},
                    {"passes", r.results[i].passes.size()}});
  doc["satellites"] = sats;
  out << doc.dump(2) << "\n";
}

void writePasses(std::ostream& out, const PassesReport& r, OutputFormat format) {
  switch (format) {
    case OutputFormat::Text: writePassesText(out, r); break;
    case OutputFormat::Csv: writePassesCsv(out, r); break;
    case OutputFormat::Json: writePassesJson(out, r); break;
  }
}

}  // namespace cli
