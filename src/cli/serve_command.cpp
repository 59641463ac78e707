// SPDX-License-Identifier: GPL-3.0-or-later
// vellor serve: the station in a browser. A page (built into the program)
// and a JSON API on 127.0.0.1:8073, a snapshot of every satellite each
// second by the program's clock, and the rotator and radio following the
// satellite the page chooses.
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "basic/year.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/serve_api.h"
#include "cli/serve_engine.h"
#include "platform/access_token.h"
#include "platform/files.h"
#include "platform/stop_keys.h"
#include "rig/rig.h"
#include "web/event_hub.h"
#include "web/server.h"

namespace cli {

namespace {

// Runs the server around one clock loop. addServeCommand fills ServeOptions, and runServe builds
// the station, binds the socket, then starts a thread that answers requests while its own thread
// wakes once per second of the program's clock. In each such second the loop steers the rig,
// publishes the snapshot and publishes horizon crossings to the event streams. The two threads
// share the snapshot cache, the event hub and the follow control, which are locals of runServe, so
// the HTTP thread has to be joined before they go.
constexpr int kDefaultPort = 8073;
// Looked up in the data folder (pc.files.workDir); a run that gets no token from it fails before
// it listens.
constexpr const char* kTokenFile = "vellor-serve.token";

struct ServeOptions {
  std::string listen = "127.0.0.1:" + std::to_string(kDefaultPort);
  // The default comes from web::ServerLimits, while the help text of --max-streams spells out 256,
  // so a change of one needs a change of the other.
  std::size_t maxStreams = web::ServerLimits{}.maxStreams;
  ServeSources sources;
};

struct Listen {
  std::string host;
  int port = kDefaultPort;
};

// Splits at the last colon, so an IPv6 address keeps its own: "[::1]:8073" gives host "::1" and
// port 8073. The brackets come off here and are put back for the printed URL.
Listen listenOf(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError("--listen " + text + ": must be ADDRESS:PORT");
  Listen l;
  l.host = text.substr(0, colon);
  if (l.host.size() > 2 && l.host.front() == '[' && l.host.back() == ']') l.host = l.host.substr(1, l.host.size() - 2);
  const std::string port = text.substr(colon + 1);
  // The tests run left to right, so std::stoi sees one to five digits and can neither throw nor
  // overflow; 99999 gets that far and fails the range test.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535)
    throw UsageError("--listen " + text + ": the port must be 0 to 65535");
  l.port = std::stoi(port);
  return l;
}

// The program's clock: the system clock, or --start from the moment the run began.
struct ProgramClock {
  std::int64_t startUnixMs = 0;
  std::int64_t startMonotonicMs = 0;
};

// The system clock is read once, at the start; after that only elapsed time is added. With
// startUnixMs 1000000, startMonotonicMs 5000 and a reading of 7500 the result is 1002500.
std::int64_t unixMsOf(const ProgramClock& c) { return c.startUnixMs + (rig::monotonicMs() - c.startMonotonicMs); }

// The snapshot of the current second, made once and shared by every answer and stream.
struct SnapshotCache {
  std::mutex mutex;
  // A value no real second has, so the first call makes a document.
  std::int64_t second = INT64_MIN;
  std::string json;
};

// The lock is let go while nowDocument runs, so a slow document does not hold up callers that find
// theirs ready. Two callers that miss together each make one. Second and text are stored under the
// same lock, so they always belong together.
std::string snapshotAt(SnapshotCache& cache, const ServeContext& c, std::int64_t second) {
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.second == second) return cache.json;
  }
  std::string json = nowDocument(c, second);
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.second = second;
  cache.json = json;
  return json;
}

// Above the horizon at one second, for the aos and los events.
std::vector<bool> aboveHorizon(const ServeContext& c, std::int64_t second) {
  // One entry per satellite, in the order of c.satellites; one whose elements were refused stays
  // false, so the indexes still match.
  std::vector<bool> up(c.satellites.size(), false);
  for (std::size_t i = 0; i < c.satellites.size(); ++i) {
    const passes::LookSource& s = c.satellites[i].source;
    if (s.refused != passes::PositionError::none) continue;
    passes::LookAngles a = passes::lookAt(s, static_cast<double>(second));
    up[i] = a.hasPosition && a.elevationDeg >= 0;
  }
  return up;
}

// Both vectors must come from aboveHorizon on the same context. False then true is an aos, true
// then false a los, stamped with the second that was looked at.
void publishCrossings(web::EventHub& hub, const ServeContext& c, const std::vector<bool>& before,
                      const std::vector<bool>& now, std::int64_t second) {
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (before[i] == now[i]) continue;
    nlohmann::ordered_json e{{"satellite", c.satellites[i].source.name},
                             {"catalogue_number", c.satellites[i].source.catalogueNumber},
                             {"time", formatInstant(second, false)}};
    web::publish(hub, now[i] ? "aos" : "los", e.dump());
  }
}

int runServe(const ServeOptions& o, CommandIo& io) {
  const Listen listen = listenOf(o.listen);
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  const std::int64_t nowMs = rig::systemUnixMs();
  // A given --start has whole seconds and is scaled to milliseconds; otherwise the clock starts at
  // the system time just read.
  ProgramClock clock{o.sources.start ? parseInstant(*o.sources.start, false, "--start").unixSeconds * 1000 : nowMs,
                     rig::monotonicMs()};
  ServedStation served = servedStationFrom(pc, o.sources, clock.startUnixMs / 1000, io.err);
  std::string why;
  std::optional<std::string> token = platform::accessTokenIn(pc.files.workDir / kTokenFile, why);
  if (!token) throw CommandFailure(why);

  SnapshotCache cache;
  web::EventHub hub;
  FollowHandle follow = makeFollowControl(served, o.sources);
  ServeContext c = contextOf(served, *token);
  c.nowUnix = [&clock] { return unixMsOf(clock) / 1000; };
  c.follow = [&follow](std::size_t i) { chooseFollowed(follow, i); };
  c.followState = [&follow] { return followStateOf(follow); };
  const ServeContext& context = c;
  web::Handler api = [&context, &cache](const web::Request& r) {
    // Only a plain GET without a query is answered from the cache; the same path with another
    // method or a query goes on to answerApi.
    if (r.path == "/api/v1/now" && r.method == "GET" && r.query.empty())
      return web::Response{200, "application/json", snapshotAt(cache, context, context.nowUnix())};
    return answerApi(context, r);
  };
  web::ServerLimits limits;
  limits.maxStreams = o.maxStreams;
  web::Server server = web::makeServer(api, hub, limits);
  // The port returned is the one printed, which matters when port 0 asked for a free one.
  const int port = web::bindServer(server, listen.host, listen.port, why);
  if (port < 0) throw CommandFailure(why);
  const std::string host = listen.host.find(':') != std::string::npos ? "[" + listen.host + "]" : listen.host;
  // std::endl flushes, so a program reading the pipe gets the URL and token at once.
  io.out << "http://" << host << ":" << port << "/" << std::endl;
  io.out << "token: " << *token << std::endl;
  if (!io.out) throw CommandFailure("standard output cannot be written");

  std::thread http([&server] { web::serveUntilStopped(server); });
  platform::StopKeys keys;
  platform::watchStopKeys(keys);
  std::int64_t second = c.nowUnix();
  // The baseline: satellites already up at the start give no aos event.
  std::vector<bool> up = aboveHorizon(c, second);
  while (!platform::stopRequested(keys)) {
    // Once a second by the program's clock: the snapshot, the crossings, the rig.
    const std::int64_t dueMs = (second + 1) * 1000;
    // Waits in slices of at most 200 ms, testing the stop keys and the clock between them.
    while (!platform::stopRequested(keys) && unixMsOf(clock) < dueMs)
      waitForFollow(follow, std::min<std::int64_t>(dueMs - unixMsOf(clock), 200), platform::stopKeysFd(keys));
    if (keys.stopped) break;
    // Late seconds are skipped, not replayed: after second 100, a clock at 103400 ms gives
    // max(101, 103) = 103. The second never repeats or goes back.
    second = std::max(second + 1, unixMsOf(clock) / 1000);
    steerFollowed(follow, served, second, io.err);
    web::publish(hub, "now", snapshotAt(cache, c, second));
    std::vector<bool> upNow = aboveHorizon(c, second);
    publishCrossings(hub, c, up, upNow, second);
    up = std::move(upNow);
  }
  // The streams are told first, so the server's workers come free at once;
  // the rotator stays where it is.
  web::closeHub(hub);
  web::stopServer(server);
  // The handler holds references to locals of this function, and destroying a thread not yet
  // joined would end the program.
  http.join();
  endFollow(follow, io.err);
  platform::releaseStopKeys(keys);
  return kDone;
}

}  // namespace

void addServeCommand(CLI::App& vellor, CommandAction& action) {
  // Shared, because CLI11 writes into these options after this function has returned and the
  // action reads them later still.
  auto o = std::make_shared<ServeOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "serve",
      "The station in a browser: a page with the sky now, the next passes, the map and the\n"
      "selected satellite, and a JSON API (/api/v1/...), on http://127.0.0.1:8073/. It prints the\n"
      "URL and the access token that changes (POST) need. Ctrl-C or SIGTERM ends it.");
  cmd->add_option("--listen", o->listen, "ADDRESS:PORT to listen on (default 127.0.0.1:8073; port 0: a free one)");
  cmd->add_option("--max-streams", o->maxStreams,
                  "Event streams open at once (default 256); a page beyond them polls /api/v1/now")
      ->check(numberFromTo(0, 4096, "streams"));
  addServeSourceOptions(*cmd, o->sources);
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runServe(*o, io); }; });
}

}  // namespace cli
