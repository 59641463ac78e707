// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON API of `vellor serve` (/api/v1/...): what each path answers,
// from the same functions as the other command-line modes. The HTTP server
// (src/web) only parses and serves; everything here is plain functions of
// a request and the station's state, tested without a socket.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/satellite_names.h"
#include "passes/look_source.h"
#include "records/station.h"
#include "web/server.h"

namespace cli {

struct ServedSatellite {
  passes::LookSource source;
  SatelliteNames names;               // every name `sat` may give it
  std::string epoch;                  // ISO 8601 UTC of the element set's epoch
  std::optional<double> downlinkMHz;  // the beacon of the catalogue, when typed in
  std::optional<double> uplinkMHz;
};

// What the rotator and radio do, as the page shows it.
struct FollowState {
  bool configured = false;  // --rotctld or --rigctld (or RIG.CFG) names a daemon
  std::string satellite;    // followed now; empty for none
  std::string rotator;      // the last command sent, "P 123.4 45.6", or empty
  std::string radio;        // "F 145825123  I 435250000", or empty
  std::string message;      // the last fault or note of the daemons
};

// One instant of every satellite that gives a position then.
struct SkySnapshot {
  std::int64_t unixSeconds = 0;
  std::string json;  // the /api/v1/now document, one line
};

// A pass-list question: the span from the program's clock now.
struct PassesQuery {
  double hours = 24;
  double minElevationDeg = 0;
  std::vector<std::string> satellites;  // all when empty
};

struct TrackQuery {
  std::string satellite;
  double fromUnix = 0, toUnix = 0;  // seconds
  double stepS = 60;
};

struct ServeContext {
  records::GroundStation station;
  std::string engineName;  // "kepler" or "sgp4"
  std::vector<ServedSatellite> satellites;
  std::string token;  // POST needs "Authorization: Bearer <token>"
  // The program's clock now, Unix seconds.
  std::function<std::int64_t()> nowUnix;
  // The `vellor passes --format json` document for a span.
  std::function<std::string(std::int64_t startUnix, const PassesQuery&, const std::vector<std::size_t>& chosen)>
      passesDocument;
  // The satellite the rotator and radio are to follow (by its index).
  std::function<void(std::size_t)> follow;
  std::function<FollowState()> followState;
};

// Limits of the API's questions.
constexpr double kMaxPassHours = 240;  // ten days
constexpr std::size_t kMaxTrackPoints = 100000;

// A question the API cannot take: status 400 and the parameter it names.
struct BadParameter {
  std::string parameter;
  std::string message;
};

// The query of /api/v1/passes and /api/v1/track. Unknown parameters are refused too.
std::optional<BadParameter> parsePassesQuery(const std::vector<std::pair<std::string, std::string>>& q,
                                             PassesQuery& out);
std::optional<BadParameter> parseTrackQuery(const std::vector<std::pair<std::string, std::string>>& q, TrackQuery& out);

// The satellites a name means (`--sat` as the other modes take it); empty
// when none: then `why` says so.
std::vector<std::size_t> satellitesNamed(const ServeContext& c, const std::string& name, std::string& why);

// The /api/v1/now document at an instant.
std::string nowDocument(const ServeContext& c, std::int64_t unixSeconds);
std::string trackDocument(const ServeContext& c, std::size_t satellite, const TrackQuery& q);
std::string stationDocument(const ServeContext& c);
std::string satellitesDocument(const ServeContext& c);
std::string followDocument(const FollowState& f);

// Whether a POST may change the station: its Origin (when sent) is the
// page's own, and it carries the token. 0 when it may, else 401 or 403.
int refusalOfChange(const ServeContext& c, const web::Request& r);

// The answer to one request of /api/...
web::Response answerApi(const ServeContext& c, const web::Request& r);

}  // namespace cli
