// SPDX-License-Identifier: GPL-3.0-or-later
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

}  // namespace

std::string sunlightWord(const sun::PassSunlight& light) {
  if (light.shadow.empty()) return "sunlit";
  if (light.shadow.size() == 1 && !light.shadow.front().enterUnix && !light.shadow.front().leaveUnix) return "shadow";
  return "partly";
}

std::string stationLine(const records::GroundStation& st) {
  double lat = st.latitude, lon = eastLongitudeOf(st.westLongitude);
  std::string where = fixed(std::fabs(lat), 3) + (lat < 0 ? " S, " : " N, ") + fixed(std::fabs(lon), 3) +
                      (lon < 0 ? " W, " : " E, ") + fixed(st.height, 0) + " m";
  std::string label = trimmed(st.label);
  return label.empty() ? "Station at " + where : "Station " + label + " at " + where;
}

std::string durationText(std::int64_t seconds) {
  char buf[32];
  if (seconds >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return buf;
}

namespace {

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

// A satellite's catalogue number: empty in CSV and null in JSON where it is unknown.
long numberOf(const PassesReport& r, std::size_t satellite) {
  return satellite < r.numbers.size() ? r.numbers[satellite] : 0;
}
std::string numberText(const PassesReport& r, std::size_t satellite) {
  const long n = numberOf(r, satellite);
  return n > 0 ? std::to_string(n) : std::string();
}
nlohmann::ordered_json numberJson(const PassesReport& r, std::size_t satellite) {
  const long n = numberOf(r, satellite);
  return n > 0 ? nlohmann::ordered_json(n) : nlohmann::ordered_json(nullptr);
}

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// On the text line: where the pass was cut, and how many times it culminates.
std::string textNote(const passes::Pass& p) {
  std::string n = note(p);
  if (p.culminations.size() > 1) n += (n.empty() ? "" : ", ") + std::to_string(p.culminations.size()) + " culminations";
  return n;
}

// A JSON value dumped at a depth of `depth` two-space steps.
std::string nested(const nlohmann::ordered_json& v, int depth) {
  std::string text = v.dump(2), out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += std::string(static_cast<std::size_t>(2 * depth), ' ');
  }
  return out;
}

// The sunlight of a pass (none when the runner was not asked: all false).
const sun::PassSunlight& sunlightOf(const passes::Pass& p) {
  static const sun::PassSunlight none;
  return p.sunlight ? *p.sunlight : none;
}

// The text's column: "sunlit" (never in the umbra), "shadow" (in it from
// AOS to LOS) or "partly", and the mark of a visible pass.
constexpr const char* kVisibleMark = "*";
std::string sunlightCell(const sun::PassSunlight& light) {
  return sunlightWord(light) + (light.visible ? kVisibleMark : " ");
}

// An edge of the umbra as an ISO 8601 time to the nearest second, or null.
nlohmann::ordered_json edgeTime(const std::optional<double>& t, bool local) {
  if (!t) return nullptr;
  return formatInstant(static_cast<std::int64_t>(std::llround(*t)), local);
}

std::string textTime(const PassesReport& r, std::int64_t t) {
  std::string s = formatInstant(t, r.local, ' ');
  return r.local ? s : s.substr(0, s.size() - 1);  // UTC is said once in the heading
}

void beginText(std::ostream& out, const PassesReport& r, PassesWriter& w) {
  out << stationLine(r.station) << "\n";
  out << "Passes from " << textTime(r, r.startUnix) << " to " << textTime(r, r.endUnix) << (r.local ? "" : " UTC")
      << ", minimum elevation " << fixed(r.minElevation, 1) << " deg\n\n";
  for (const std::string& n : r.names) w.nameWidth = std::max(w.nameWidth, n.size());
}

void writeText(std::ostream& out, const PassesReport& r, PassesWriter& w, const passes::ListedPass& lp) {
  const std::size_t timeWidth = textTime(r, r.startUnix).size();
  if (w.written == 0)
    out << pad("SATELLITE", w.nameWidth) << "  " << pad("AOS", timeWidth) << "   AZ  " << pad("TCA", timeWidth)
        << "  MAX EL   AZ  " << pad("LOS", timeWidth) << "   AZ  DURATION  SUN\n";
  const passes::Pass& p = lp.pass;
  std::string line = pad(r.names[lp.satellite], w.nameWidth) + "  " + textTime(r, p.aosUnix) + "  " +
                     pad(wholeAzimuth(p.aosAzimuth), 3, true) + "  " + textTime(r, p.tcaUnix) + "  " +
                     pad(fixed(p.maxElevation, 1), 6, true) + "  " + pad(wholeAzimuth(p.tcaAzimuth), 3, true) + "  " +
                     textTime(r, p.losUnix) + "  " + pad(wholeAzimuth(p.losAzimuth), 3, true) + "  " +
                     pad(durationText(p.losUnix - p.aosUnix), 8, true) + "  " + sunlightCell(sunlightOf(p));
  w.anyVisible = w.anyVisible || sunlightOf(p).visible;
  std::string n = textNote(p);
  out << (n.empty() ? line.substr(0, line.find_last_not_of(' ') + 1) : line + " " + n) << "\n";
}

void endText(std::ostream& out, const PassesReport& r, const PassesWriter& w,
             const std::vector<passes::SatelliteSummary>& satellites) {
  if (w.written == 0) out << "No passes.\n";
  if (w.anyVisible)
    out << "\n" << kVisibleMark << " visible: in sunlight while the Sun is 6 deg or more below the horizon\n";
  bool headed = false;
  for (std::size_t i = 0; i < satellites.size(); ++i) {
    passes::Visibility v = satellites[i].visibility;
    if (v == passes::Visibility::Passes) continue;
    if (!headed) out << "\n";
    headed = true;
    if (v == passes::Visibility::NeverRises)
      out << r.names[i] << " never rises above " << fixed(r.minElevation, 1) << " deg in this span\n";
    else
      out << r.names[i] << " never sets: above " << fixed(r.minElevation, 1) << " deg for the whole span\n";
  }
}

void beginCsv(std::ostream& out, const PassesReport& r) {
  out << "satellite,catalogue_number,aos,aos_azimuth_deg,tca,max_elevation_deg,tca_azimuth_deg,los,los_azimuth_deg,"
         "duration_s,in_progress_at_start,in_progress_at_end,culminations,sunlit_at_aos,sunlit_at_tca,"
         "sunlit_at_los,visible"
      << (r.countdownFrom ? ",seconds_to_aos,seconds_to_los" : "") << "\n";
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

void writeCsv(std::ostream& out, const PassesReport& r, const passes::ListedPass& lp) {
  const passes::Pass& p = lp.pass;
  out << csvField(r.names[lp.satellite]) << "," << numberText(r, lp.satellite) << ","
      << formatInstant(p.aosUnix, r.local) << "," << fixed(p.aosAzimuth, 2) << "," << formatInstant(p.tcaUnix, r.local)
      << "," << fixed(p.maxElevation, 2) << "," << fixed(p.tcaAzimuth, 2) << "," << formatInstant(p.losUnix, r.local)
      << "," << fixed(p.losAzimuth, 2) << "," << (p.losUnix - p.aosUnix) << ","
      << (p.inProgressAtStart ? "true" : "false") << "," << (p.inProgressAtEnd ? "true" : "false") << ","
      << p.culminations.size() << "," << yesNo(sunlightOf(p).sunlitAtAos) << "," << yesNo(sunlightOf(p).sunlitAtTca)
      << "," << yesNo(sunlightOf(p).sunlitAtLos) << "," << yesNo(sunlightOf(p).visible);
  if (r.countdownFrom) out << "," << (p.aosUnix - *r.countdownFrom) << "," << (p.losUnix - *r.countdownFrom);
  out << "\n";
}

void beginJson(std::ostream& out, const PassesReport& r) {
  using nlohmann::ordered_json;
  ordered_json station = {{"callsign", trimmed(r.station.callSign)},
                          {"location", trimmed(r.station.location)},
                          {"latitude_deg", rounded4(r.station.latitude)},
                          {"longitude_deg", rounded4(eastLongitudeOf(r.station.westLongitude))},
                          {"height_m", r.station.height}};
  ordered_json span = {{"start", formatInstant(r.startUnix, r.local)},
                       {"end", formatInstant(r.endUnix, r.local)},
                       {"min_elevation_deg", rounded2(r.minElevation)}};
  out << "{\n  \"station\": " << nested(station, 1) << ",\n  \"span\": " << nested(span, 1) << ",\n  \"passes\": [";
}

void writeJson(std::ostream& out, const PassesReport& r, const PassesWriter& w, const passes::ListedPass& lp) {
  using nlohmann::ordered_json;
  const passes::Pass& p = lp.pass;
  ordered_json culminations = ordered_json::array();
  for (const passes::Culmination& c : p.culminations)
    culminations.push_back({{"time", formatInstant(c.unix, r.local)},
                            {"elevation_deg", rounded2(c.elevation)},
                            {"azimuth_deg", rounded2(c.azimuth)}});
  ordered_json pass = {{"satellite", r.names[lp.satellite]},
                       {"catalogue_number", numberJson(r, lp.satellite)},
                       {"aos", formatInstant(p.aosUnix, r.local)},
                       {"aos_azimuth_deg", rounded2(p.aosAzimuth)},
                       {"tca", formatInstant(p.tcaUnix, r.local)},
                       {"max_elevation_deg", rounded2(p.maxElevation)},
                       {"tca_azimuth_deg", rounded2(p.tcaAzimuth)},
                       {"los", formatInstant(p.losUnix, r.local)},
                       {"los_azimuth_deg", rounded2(p.losAzimuth)},
                       {"duration_s", p.losUnix - p.aosUnix},
                       {"in_progress_at_start", p.inProgressAtStart},
                       {"in_progress_at_end", p.inProgressAtEnd},
                       {"culminations", culminations}};
  const sun::PassSunlight& light = sunlightOf(p);
  ordered_json shadow = ordered_json::array();
  for (const sun::ShadowSpan& span : light.shadow)
    shadow.push_back({{"enter", edgeTime(span.enterUnix, r.local)}, {"leave", edgeTime(span.leaveUnix, r.local)}});
  pass["sunlit_at_aos"] = light.sunlitAtAos;
  pass["sunlit_at_tca"] = light.sunlitAtTca;
  pass["sunlit_at_los"] = light.sunlitAtLos;
  pass["visible"] = light.visible;
  pass["shadow"] = shadow;
  if (r.countdownFrom) {
    pass["seconds_to_aos"] = p.aosUnix - *r.countdownFrom;
    pass["seconds_to_los"] = p.losUnix - *r.countdownFrom;
  }
  out << (w.written == 0 ? "\n    " : ",\n    ") << nested(pass, 2);
}

void endJson(std::ostream& out, const PassesReport& r, const PassesWriter& w,
             const std::vector<passes::SatelliteSummary>& satellites) {
  using nlohmann::ordered_json;
  out << (w.written == 0 ? "]" : "\n  ]");
  ordered_json sats = ordered_json::array();
  for (std::size_t i = 0; i < satellites.size(); ++i) {
    ordered_json s = {{"name", r.names[i]},
                      {"catalogue_number", numberJson(r, i)},
                      {"visibility", visibilityName(satellites[i].visibility)},
                      {"passes", satellites[i].passes}};
    if (satellites[i].error != passes::PositionError::none) {
      s["no_position_from"] = formatInstant(satellites[i].noPositionFromUnix, r.local);
      s["no_position_why"] = passes::describe(satellites[i].error);
    }
    sats.push_back(s);
  }
  out << ",\n  \"satellites\": " << nested(sats, 1) << "\n}\n";
}

}  // namespace

PassesWriter beginPasses(std::ostream& out, const PassesReport& r) {
  PassesWriter w;
  switch (r.format) {
    case OutputFormat::Text: beginText(out, r, w); break;
    case OutputFormat::Csv: beginCsv(out, r); break;
    case OutputFormat::Json: beginJson(out, r); break;
  }
  return w;
}

void writePass(std::ostream& out, const PassesReport& r, PassesWriter& w, const passes::ListedPass& lp) {
  switch (r.format) {
    case OutputFormat::Text: writeText(out, r, w, lp); break;
    case OutputFormat::Csv: writeCsv(out, r, lp); break;
    case OutputFormat::Json: writeJson(out, r, w, lp); break;
  }
  ++w.written;
}

void endPasses(std::ostream& out, const PassesReport& r, PassesWriter& w,
               const std::vector<passes::SatelliteSummary>& satellites) {
  switch (r.format) {
    case OutputFormat::Text: endText(out, r, w, satellites); break;
    case OutputFormat::Csv: break;
    case OutputFormat::Json: endJson(out, r, w, satellites); break;
  }
  out.flush();
}

}  // namespace cli
