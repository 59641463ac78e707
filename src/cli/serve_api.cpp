// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/serve_api.h"

#include <cmath>
#include <sstream>
#include <nlohmann/json.hpp>

#include "basic/text.h"
#include "cli/command.h"
#include "cli/options.h"
#include "sun/sun.h"

namespace cli {

namespace {

using nlohmann::ordered_json;

double rounded(double v, double scale) { return std::round(v * scale) / scale; }

std::string trimmed(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::optional<double> numberOf(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<BadParameter> numberParameter(const std::string& name, const std::string& text, double lo, double hi,
                                            const char* unit, double& out) {
  std::optional<double> v = numberOf(text);
  if (!v) return BadParameter{name, name + " must be a number (" + unit + ")"};
  if (*v < lo || *v > hi) {
    std::ostringstream m;
    m << name << " " << text << ": must be " << lo << " to " << hi << " " << unit;
    return BadParameter{name, m.str()};
  }
  out = *v;
  return std::nullopt;
}

std::optional<BadParameter> instantParameter(const std::string& name, const std::string& text, double& out) {
  try {
    out = static_cast<double>(parseInstant(text, false, name).unixSeconds);
  } catch (const std::exception& e) {
    return BadParameter{name, e.what()};
  }
  return std::nullopt;
}

web::Response json(int status, std::string body) { return {status, "application/json", std::move(body)}; }
web::Response bad(const BadParameter& b) { return json(400, web::errorBody(b.message, b.parameter)); }

// Constant time in the length of the token, so its bytes cannot be guessed one by one.
bool sameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// `sunEarthFixedKm`: the Sun at the sample's instant, in the engines' Earth-fixed frame.
ordered_json sampleJson(const ServedSatellite& s, const passes::LookSample& p, double unixSeconds,
                        const sun::Vector& sunEarthFixedKm, bool named) {
  ordered_json j;
  if (named) {
    j["satellite"] = s.source.name;
    j["catalogue_number"] = s.source.catalogueNumber;
  } else {
    j["time"] = formatInstant(static_cast<std::int64_t>(std::floor(unixSeconds)), false);
  }
  j["azimuth_deg"] = rounded(p.azimuthDeg, 100);
  j["elevation_deg"] = rounded(p.elevationDeg, 100);
  j["range_km"] = rounded(p.rangeKm, 10);
  j["range_rate_km_s"] = rounded(p.rangeRateKmPerS, 1000);
  j["latitude_deg"] = rounded(p.latitudeDeg, 100);
  j["longitude_deg"] = rounded(p.eastLongitudeDeg, 100);
  j["height_km"] = rounded(p.heightKm, 10);
  j["sunlit"] = !sun::inUmbra(p.earthFixedKm, sunEarthFixedKm);
  return j;
}

web::Response answerFollow(const ServeContext& c, const web::Request& r) {
  if (!c.follow || !c.followState || !c.followState().configured)
    return json(404, web::errorBody("no rotator or radio is configured (--rotctld, --rigctld or RIG.CFG)"));
  if (int refusal = refusalOfChange(c, r))
    return json(refusal, web::errorBody(refusal == 403 ? "a change from another site's page is refused"
                                                       : "the access token is missing or wrong"));
  ordered_json body = ordered_json::parse(r.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return json(400, web::errorBody("the body must be a JSON object"));
  if (!body.contains("sat") || !body["sat"].is_string())
    return json(400, web::errorBody("\"sat\" must be the satellite's name or catalogue number", "sat"));
  std::string why;
  std::vector<std::size_t> found = satellitesNamed(c, body["sat"].get<std::string>(), why);
  if (found.size() != 1) return json(400, web::errorBody(why, "sat"));
  c.follow(found.front());
  return json(200, ordered_json{{"satellite", c.satellites[found.front()].source.name}}.dump());
}

}  // namespace

std::optional<BadParameter> parsePassesQuery(const std::vector<std::pair<std::string, std::string>>& q,
                                             PassesQuery& out) {
  for (const auto& [name, value] : q) {
    std::optional<BadParameter> b;
    if (name == "hours")
      b = numberParameter(name, value, 0, kMaxPassHours, "hours", out.hours);
    else if (name == "min_elevation")
      b = numberParameter(name, value, -90, 90, "degrees", out.minElevationDeg);
    else if (name == "sat")
      out.satellites.push_back(value);
    else
      b = BadParameter{name, "unknown parameter " + name + " (hours, min_elevation, sat)"};
    if (b) return b;
  }
  if (out.hours <= 0) return BadParameter{"hours", "hours must be above 0"};
  return std::nullopt;
}

std::optional<BadParameter> parseTrackQuery(const std::vector<std::pair<std::string, std::string>>& q,
                                            TrackQuery& out) {
  bool from = false, to = false;
  for (const auto& [name, value] : q) {
    std::optional<BadParameter> b;
    if (name == "sat") {
      out.satellite = value;
    } else if (name == "from") {
      b = instantParameter(name, value, out.fromUnix);
      from = true;
    } else if (name == "to") {
      b = instantParameter(name, value, out.toUnix);
      to = true;
    } else if (name == "step") {
      b = numberParameter(name, value, 0.1, 86400, "seconds", out.stepS);
    } else {
      b = BadParameter{name, "unknown parameter " + name + " (sat, from, to, step)"};
    }
    if (b) return b;
  }
  if (out.satellite.empty()) return BadParameter{"sat", "sat is needed"};
  if (!from) return BadParameter{"from", "from is needed (ISO 8601)"};
  if (!to) return BadParameter{"to", "to is needed (ISO 8601)"};
  if (out.toUnix < out.fromUnix) return BadParameter{"to", "to is before from"};
  if ((out.toUnix - out.fromUnix) / out.stepS + 1 > static_cast<double>(kMaxTrackPoints))
    return BadParameter{"step", "more than 100000 points: a longer step or a shorter span"};
  return std::nullopt;
}

std::vector<std::size_t> satellitesNamed(const ServeContext& c, const std::string& name, std::string& why) {
  std::vector<SatelliteNames> names;
  for (const ServedSatellite& s : c.satellites) names.push_back(s.names);
  std::vector<std::size_t> found = cli::satellitesNamed(names, name);
  if (found.empty()) why = "no such satellite: " + name;
  if (found.size() > 1) {
    why = name + " names " + std::to_string(found.size()) + " satellites:";
    for (std::size_t i : found) why += (i == found.front() ? " " : ", ") + c.satellites[i].source.name;
  }
  return found;
}

std::string stationDocument(const ServeContext& c) {
  const records::GroundStation& s = c.station;
  return ordered_json{{"callsign", trimmed(s.callSign)},
                      {"location", trimmed(s.location)},
                      {"latitude_deg", rounded(s.latitude, 1e4)},
                      {"longitude_deg", rounded(eastLongitudeOf(s.westLongitude), 1e4)},
                      {"height_m", s.height}}
      .dump();
}

std::string satellitesDocument(const ServeContext& c) {
  ordered_json list = ordered_json::array();
  for (const ServedSatellite& s : c.satellites) {
    ordered_json j{{"name", s.source.name},
                   {"catalogue_number", s.source.catalogueNumber},
                   {"epoch", s.epoch},
                   {"engine", c.engineName},
                   {"gives_position", s.source.refused == passes::PositionError::none}};
    j["downlink_mhz"] = s.downlinkMHz ? ordered_json(*s.downlinkMHz) : ordered_json(nullptr);
    j["uplink_mhz"] = s.uplinkMHz ? ordered_json(*s.uplinkMHz) : ordered_json(nullptr);
    list.push_back(j);
  }
  return ordered_json{{"satellites", list}}.dump();
}

std::string nowDocument(const ServeContext& c, std::int64_t unixSeconds) {
  ordered_json sats = ordered_json::array();
  const double t = static_cast<double>(unixSeconds);
  const sun::Vector sunKm = sun::sunEarthFixedKm(t);
  for (const ServedSatellite& s : c.satellites) {
    if (s.source.refused != passes::PositionError::none) continue;
    passes::LookSample p = passes::sampleAt(s.source, t);
    if (!p.hasPosition) continue;
    sats.push_back(sampleJson(s, p, t, sunKm, true));
  }
  // The subsolar point (geocentric), for the night side of the map.
  const double toDeg = 180.0 / M_PI;
  const double latitude = std::atan2(sunKm[2], std::hypot(sunKm[0], sunKm[1])) * toDeg;
  const double longitude = std::atan2(sunKm[1], sunKm[0]) * toDeg;
  return ordered_json{{"time", formatInstant(unixSeconds, false)},
                      {"satellites", sats},
                      {"sun", {{"latitude_deg", rounded(latitude, 100)}, {"longitude_deg", rounded(longitude, 100)}}}}
      .dump();
}

std::string trackDocument(const ServeContext& c, std::size_t satellite, const TrackQuery& q) {
  const ServedSatellite& s = c.satellites[satellite];
  ordered_json points = ordered_json::array();
  passes::LookMemo memo;
  const auto n = static_cast<std::size_t>(std::floor((q.toUnix - q.fromUnix) / q.stepS + 1e-9)) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = q.fromUnix + static_cast<double>(i) * q.stepS;
    passes::LookSample p = passes::sampleAt(s.source, t, &memo);
    if (!p.hasPosition) continue;
    points.push_back(sampleJson(s, p, t, sun::sunEarthFixedKm(t), false));
  }
  return ordered_json{{"satellite", s.source.name},
                      {"catalogue_number", s.source.catalogueNumber},
                      {"from", formatInstant(static_cast<std::int64_t>(q.fromUnix), false)},
                      {"to", formatInstant(static_cast<std::int64_t>(q.toUnix), false)},
                      {"step_s", q.stepS},
                      {"points", points}}
      .dump();
}

std::string followDocument(const FollowState& f) {
  auto textOrNull = [](const std::string& s) { return s.empty() ? ordered_json(nullptr) : ordered_json(s); };
  return ordered_json{{"configured", f.configured},
                      {"satellite", textOrNull(f.satellite)},
                      {"rotator", textOrNull(f.rotator)},
                      {"radio", textOrNull(f.radio)},
                      {"message", textOrNull(f.message)}}
      .dump();
}

int refusalOfChange(const ServeContext& c, const web::Request& r) {
  // A browser names the page's origin on every POST; the page's own is
  // http://HOST as it asked for it. A script or curl sends none.
  if (!r.origin.empty() && r.origin != "http://" + r.host) return 403;
  const std::string bearer = "Bearer ";
  if (c.token.empty() || r.authorization.rfind(bearer, 0) != 0) return 401;
  return sameSecret(r.authorization.substr(bearer.size()), c.token) ? 0 : 401;
}

web::Response answerApi(const ServeContext& c, const web::Request& r) {
  if (r.path == "/api/v1/follow") {
    if (r.method == "POST") return answerFollow(c, r);
    return json(200, followDocument(c.followState ? c.followState() : FollowState{}));
  }
  if (r.method != "GET") return json(404, web::errorBody("no such path: " + r.method + " " + r.path));
  if (r.path == "/api/v1/station") return json(200, stationDocument(c));
  if (r.path == "/api/v1/satellites") return json(200, satellitesDocument(c));
  if (r.path == "/api/v1/now") return json(200, nowDocument(c, c.nowUnix()));
  if (r.path == "/api/v1/passes") {
    PassesQuery q;
    if (auto b = parsePassesQuery(r.query, q)) return bad(*b);
    std::vector<std::size_t> chosen;
    for (const std::string& name : q.satellites) {
      std::string why;
      std::vector<std::size_t> found = satellitesNamed(c, name, why);
      if (found.size() != 1) return bad({"sat", why});
      chosen.push_back(found.front());
    }
    return json(200, c.passesDocument(c.nowUnix(), q, chosen));
  }
  if (r.path == "/api/v1/track") {
    TrackQuery q;
    if (auto b = parseTrackQuery(r.query, q)) return bad(*b);
    std::string why;
    std::vector<std::size_t> found = satellitesNamed(c, q.satellite, why);
    if (found.size() != 1) return bad({"sat", why});
    return json(200, trackDocument(c, found.front(), q));
  }
  return json(404, web::errorBody("no such path: " + r.path));
}

}  // namespace cli
