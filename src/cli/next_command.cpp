// SPDX-License-Identifier: GPL-3.0-or-later
// vellor next: the next passes from now with their countdowns, as a list
// (text, CSV, JSON) or as a live view of the whole terminal (--watch), with
// alerts before each AOS (bell, voice, hooks).
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "cli/alerts.h"
#include "cli/command.h"
#include "cli/next_satellites.h"
#include "cli/next_list.h"
#include "cli/next_view.h"
#include "cli/options.h"
#include "cli/sources.h"
#include "platform/files.h"
#include "platform/stop_keys.h"
#include "platform/terminal/full_screen.h"
#include "rig/rig.h"
#include "tracking/rig_control.h"

namespace cli {

namespace {

constexpr double kDefaultHours = 12;
// 8784 hours, the length of a leap year; runNext's error message spells the number out and has to
// change with it.
constexpr double kLongestHours = 366 * 24;
constexpr std::int64_t kRefreshSeconds = 3600;  // the live view looks for passes anew this often
constexpr std::int64_t kKeyPollMs = 100;        // the sockets and the keys are looked at this often
// Beyond this many the oldest message is dropped.
constexpr std::size_t kMessagesKept = 20;

// An empty value means the option was not given, which lets the value from RIG.CFG or the
// environment stand.
struct RigOptions {
  std::optional<std::string> rotctld, rigctld;
  std::optional<double> downlink, uplink;                                                 // MHz
  std::optional<double> rotatorStep, minAzimuth, maxAzimuth, minElevation, maxElevation;  // degrees
};

struct NextOptions {
  std::optional<std::string> start;
  double hours = kDefaultHours;
  float minElevation = 0;  // degrees
  NextSources sources;
  OutputFormat format = OutputFormat::Text;
  bool watch = false;
  AlertOptions alerts;
  RigOptions rig;
};

// The run's clock: the system clock, or --start from the moment the run begins.
struct RunClock {
  // The two fields are one anchor: this Unix second began at that monotonic tick, and every later
  // time of the run is counted from the pair.
  std::int64_t firstSecond = 0;
  std::int64_t firstTickMs = 0;  // monotonic milliseconds of the first second
};

// The system clock is read once and the rest is monotonic, so setting the clock during a run does
// not move its countdowns. Without --start the tick is put back to the start of the current
// second: begun 400 ms into a second, the run has its next second 600 ms later, in step with the
// wall clock. With --start the given second begins at once.
RunClock clockOf(const std::optional<std::string>& start) {
  const std::int64_t nowMs = rig::systemUnixMs();
  RunClock c;
  c.firstSecond = start ? parseInstant(*start, false, "--start").unixSeconds : nowMs / 1000;
  c.firstTickMs = rig::monotonicMs() - (start ? 0 : nowMs % 1000);
  return c;
}

// Whole seconds only: 2300 ms after the first tick this is still firstSecond + 2.
std::int64_t secondNow(const RunClock& c) { return c.firstSecond + (rig::monotonicMs() - c.firstTickMs) / 1000; }
// At those same 2300 ms, firstSecond + 3 is 700 ms away. The result is zero or negative once the
// second has begun, so callers must allow for that before waiting on it.
std::int64_t msUntilSecond(const RunClock& c, std::int64_t unix) {
  return c.firstTickMs + 1000 * (unix - c.firstSecond) - rig::monotonicMs();
}

// The parser's reason is put behind the option's name, so the user sees which of the two addresses
// was wrong.
rig::Endpoint endpointOf(const std::string& text, int defaultPort, const char* option) {
  std::string why;
  std::optional<rig::Endpoint> e = rig::parseEndpoint(text, defaultPort, why);
  if (!e) throw UsageError(std::string(option) + " " + why);
  return *e;
}

// RIG.CFG of the data folder and the VELLOR_ variables, as the interactive
// program reads them; the options of vellor track win over both.
tracking::RigSettings rigSettingsOf(const NextOptions& o, platform::Pc& pc) {
  std::string fileText;
  // Without a RIG.CFG the text stays empty and the settings come from the variables and options
  // alone.
  if (std::optional<platform::TextReader> r =
          platform::openTextReader(platform::dosPath(pc.files.workDir, tracking::kRigSettingsFile)))
    for (std::string line; platform::readTextLine(*r, line);) fileText += line + "\n";
  std::vector<std::pair<std::string, std::string>> environment;
  for (const char* key : {"ROTCTLD", "RIGCTLD", "DOWNLINK", "UPLINK", "MIN_ELEVATION", "ROTATOR_STEP", "ROTATOR_MIN_AZ",
                          "ROTATOR_MAX_AZ", "ROTATOR_MIN_EL", "ROTATOR_MAX_EL"}) {
    const std::string name = std::string("VELLOR_") + key;
    if (const char* value = std::getenv(name.c_str())) environment.emplace_back(name, value);
  }
  tracking::RigSettings r = tracking::rigSettingsOf(fileText, environment);
  const RigOptions& g = o.rig;
  // Applied after the file and the variables so that a given option replaces their value, while
  // one not given leaves it alone.
  if (g.rotctld) r.rotctld = endpointOf(*g.rotctld, rig::kRotctldPort, "--rotctld");
  if (g.rigctld) r.rigctld = endpointOf(*g.rigctld, rig::kRigctldPort, "--rigctld");
  if (g.downlink) r.downlinkMHz = g.downlink;
  if (g.uplink) r.uplinkMHz = g.uplink;
  if (g.rotatorStep) r.rotatorStepDeg = *g.rotatorStep;
  if (g.minAzimuth) r.minAzimuth = g.minAzimuth;
  if (g.maxAzimuth) r.maxAzimuth = g.maxAzimuth;
  if (g.minElevation) r.minElevation = g.minElevation;
  if (g.maxElevation) r.maxElevation = g.maxElevation;
  // Not the same as minElevation above: that one is a limit of the rotator, this one the elevation
  // from which a pass counts.
  r.minElevationDeg = o.minElevation;
  return r;
}

// Rounded to the nearest second, so fractions of an hour work: 0.5 gives 1800. The limit runNext
// puts on the hours keeps the product far inside 64 bits.
std::int64_t spanEnd(const NextOptions& o, std::int64_t start) {
  return start + static_cast<std::int64_t>(std::llround(o.hours * 3600.0));
}

// --- the list, and its alerts while the passes come -----------------------------

AlertSinks lineSinks(CommandIo& io) {
  // endl flushes each line, so an alert shows at its moment. Both functions hold `io` by
  // reference, so the sinks must not outlive it.
  return {[&io](const std::string& line) { io.err << line << std::endl; },
          [&io] {
            if (io.progressBar) io.err << '\a' << std::flush;  // standard error is a terminal
          }};
}

// Until the last pass of the list has set (or Ctrl-C, SIGTERM, Esc).
void alertUntilLastLos(const std::vector<AlertPass>& passes, const AlertSettings& settings, const RunClock& clock,
                       CommandIo& io) {
  // With no passes this stays 0, and for any start after 1970 the loop below is not entered.
  std::int64_t lastLos = 0;
  for (const AlertPass& p : passes) lastLos = std::max(lastLos, p.losUnix);
  Alerter alerter = makeAlerter(settings, false);
  const AlertSinks sinks = lineSinks(io);
  platform::StopKeys keys;
  platform::watchStopKeys(keys);
  // `done` is the last second dealt with. It starts one before the first so that the opening
  // second is covered too, and each turn asks only about the time since the turn before.
  for (std::int64_t done = clock.firstSecond - 1; done < lastLos && !platform::stopRequested(keys);) {
    // Held at lastLos so that a late wake-up still ends the loop exactly there, with the alerts up
    // to the last LOS asked for.
    const std::int64_t now = std::min(secondNow(clock), lastLos);
    for (const DueAlert& due : alertsDue(passes, settings.minutes, done, now)) deliverAlert(alerter, due, sinks);
    pollAlerter(alerter, sinks);
    done = now;
    // At most 100 ms, so that the alerter is polled and keys are noticed between seconds; at least
    // 1, because the next second may already have begun. 700 ms left waits 100, and -5 waits 1.
    const std::int64_t wait = std::clamp<std::int64_t>(msUntilSecond(clock, now + 1), 1, kKeyPollMs);
    platform::waitForStopKey(keys, static_cast<int>(wait));
  }
  endAlerter(alerter, sinks);
  platform::releaseStopKeys(keys);
}

// --- the live view --------------------------------------------------------------

struct Watch {
  // `rig` and view.following are set and cleared together. `following` is an index into `sats`, as
  // are the satellite numbers in the report's passes, so `sats` must not be reordered or shortened
  // while the view runs.
  NextView view;
  std::vector<NextSatellite> sats;
  tracking::RigSettings rigSettings;
  std::optional<tracking::RigControl> rig;
  std::optional<Alerter> alerter;
  // The Unix second of the last pass search, from which secondOfWatch counts the hour to the next
  // one.
  std::int64_t reportFrom = 0;
  bool quit = false;
};

void say(Watch& w, const std::string& line) {
  w.view.messages.push_back(line);
  // One message comes in at a time, so dropping one is enough to keep the limit.
  if (w.view.messages.size() > kMessagesKept) w.view.messages.erase(w.view.messages.begin());
}

// Does no harm when nothing is followed. The messages are taken after endRig, so that what it says
// is kept too, and before reset destroys the control that holds them.
void stopFollowing(Watch& w) {
  if (w.rig) tracking::endRig(*w.rig);
  if (w.rig)
    for (const std::string& m : tracking::takeRigMessages(*w.rig)) say(w, m);
  w.rig.reset();
  w.view.following.reset();
}

// Enter on the satellite already followed lets it go; on another it switches over, ending the old
// control before the new one is made. An empty list has nothing to choose, so the function returns
// before indexing it.
void toggleFollowing(Watch& w) {
  const std::vector<passes::ListedPass> list = viewPasses(w.view);
  if (list.empty()) return;
  const std::size_t satellite = list[chosenIndex(w.view, list)].satellite;
  const passes::LookSource& source = w.sats[satellite].source;
  if (!w.view.rigConfigured) {
    say(w, "No rotator or radio set up: give --rotctld or --rigctld, or write RIG.CFG");
    return;
  }
  // Has to be worked out before stopFollowing, which clears view.following.
  const bool same = w.view.following && *w.view.following == satellite;
  stopFollowing(w);
  if (same) return;
  // A copy, so that the beacon filled in for this satellite does not stay as the downlink of the
  // next one followed.
  tracking::RigSettings settings = w.rigSettings;
  if (!settings.downlinkMHz && source.beaconMHz > 0) settings.downlinkMHz = source.beaconMHz;
  w.rig.emplace(tracking::makeRigControl(settings));
  tracking::followTransmitter(*w.rig, tracking::tunedTransmitter(settings, std::nullopt));
  w.view.following = satellite;
  say(w, "Following " + source.name);
}

void onKey(Watch& w, platform::Key k) {
  if (k.code == 'q' || k.code == 'Q' || k.code == platform::kEscCode) w.quit = true;
  if (k == platform::extendedKey(platform::scan::kUp) || k.code == 'k') moveChoice(w.view, -1);
  if (k == platform::extendedKey(platform::scan::kDown) || k.code == 'j') moveChoice(w.view, 1);
  if (k.code == platform::kEnterCode) toggleFollowing(w);
}

void draw(const Watch& w) {
  const platform::TerminalSize size = platform::fullScreenSize();
  platform::drawFrame(drawNextView(w.view, w.sats, size.cols, size.rows));
}

// Does the work of one turn, in an order that matters: the passes are renewed first, so that the
// alerts after them use the new list. `from` is the last second handled, and alerts cover the time
// from it to `now`, while steering is done for `now` alone.
void secondOfWatch(Watch& w, const NextOptions& o, std::int64_t from, std::int64_t now) {
  w.view.nowUnix = now;
  if (now - w.reportFrom >= kRefreshSeconds) {
    std::ostringstream quiet;  // what the finder says was said when the run began
    // The span starts anew at `now`, so the view keeps looking the same number of hours ahead
    // however long it runs.
    w.view.report = nextPassesOf(w.sats, w.view.station, now, spanEnd(o, now), o.minElevation, quiet);
    w.reportFrom = now;
  }
  if (w.alerter) {
    // While the full screen is up, alert lines go to the view's own messages and the bell through
    // the screen, not to standard error as lineSinks does.
    const AlertSinks sinks{[&w](const std::string& line) { say(w, line); }, [] { platform::ringFullScreenBell(); }};
    for (const DueAlert& due : alertsDue(alertPassesOf(w.view.report, w.sats), w.alerter->settings.minutes, from, now))
      deliverAlert(*w.alerter, due, sinks);
    pollAlerter(*w.alerter, sinks);
  }
  if (w.rig && w.view.following) {
    const tracking::SecondOfTracking second = steerOn(*w.rig, w.sats[*w.view.following], now);
    for (const std::string& m : second.messages) say(w, m);
  }
}

// The outer loop runs once a second, the inner one fills the time until the next second with keys
// and sockets. An exception leaves without reaching stopFullScreen below; runNext restores the
// terminal then.
void runWatch(Watch& w, const NextOptions& o, const RunClock& clock) {
  platform::startFullScreen();
  for (std::int64_t done = clock.firstSecond - 1; !w.quit;) {
    // Moves on by at least one second, so no second is handled twice. If a turn took long, the
    // missed seconds are skipped: with 100 done and the clock at 104, alerts are asked for from
    // 100 to 104, but the rig is steered and the view drawn once.
    const std::int64_t now = std::max(done + 1, secondNow(clock));
    secondOfWatch(w, o, done, now);
    done = now;
    draw(w);
    // The time left is measured afresh at each turn, so a wait cut short by a key does not shift
    // the next second.
    for (std::int64_t left; !w.quit && (left = msUntilSecond(clock, now + 1)) > 0;) {
      const platform::FullScreenInput in = platform::waitFullScreen(std::min(left, kKeyPollMs));
      for (const platform::Key& k : in.keys) onKey(w, k);
      if (w.rig) tracking::pumpRig(*w.rig);
      // Between seconds the picture changes only by a key or a new window size, so other wake-ups
      // draw nothing.
      if (!in.keys.empty() || in.resized) draw(w);
    }
  }
  platform::stopFullScreen();
}

// Options are checked before the element sets are loaded, and the list and the live view share
// everything up to the first pass search. That search reports on standard error; the later ones of
// the live view are silent.
int runNext(const NextOptions& o, CommandIo& io) {
  const std::optional<AlertSettings> alerts = alertSettingsOf(o.alerts, o.watch);
  // Written as a negation so that NaN, which compares false with everything, is refused as well.
  if (!(o.hours > 0) || o.hours > kLongestHours) throw UsageError("--hours must be more than 0 and at most 8784");
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  // Read for the plain list too, so a malformed --rotctld is an error even without --watch.
  const tracking::RigSettings rigSettings = rigSettingsOf(o, pc);
  // Fixed before the satellites are loaded and searched, so the time this takes counts as part of
  // the run.
  const RunClock clock = clockOf(o.start);
  const records::GroundStation station = stationFrom(pc, o.sources.station);
  Watch w;
  w.sats = nextSatellitesOf(pc, o.sources, station, clock.firstSecond, io.err);
  w.view.station = station;
  w.view.report =
      nextPassesOf(w.sats, station, clock.firstSecond, spanEnd(o, clock.firstSecond), o.minElevation, io.err);
  w.reportFrom = clock.firstSecond;
  if (!o.watch) {
    w.view.report.report.format = o.format;
    if (o.format == OutputFormat::Text)
      writeNextText(io.out, w.view.report);
    else
      writeNextRecords(io.out, w.view.report);
    io.out.flush();
    // A list that was not written fails now, not after the alerts of hours.
    requireWritten(io.out);
    if (alerts) alertUntilLastLos(alertPassesOf(w.view.report, w.sats), *alerts, clock, io);
    return kDone;
  }
  w.rigSettings = rigSettings;
  w.view.rigConfigured = tracking::configured(rigSettings);
  if (alerts) w.alerter = makeAlerter(*alerts, true);
  try {
    runWatch(w, o, clock);
  } catch (const platform::TerminalUnusable& e) {
    throw UsageError(std::string("--watch: ") + e.what());
  } catch (...) {
    // Puts the terminal back before the exception goes on, so that its message is not printed onto
    // the full screen.
    platform::stopFullScreen();
    throw;
  }
  stopFollowing(w);
  // The full screen is gone by now, so whatever the alerter still has to say goes to standard
  // error.
  const AlertSinks sinks = lineSinks(io);
  if (w.alerter) endAlerter(*w.alerter, sinks);
  return kDone;
}

// The ranges are checked while the command line is parsed, so rigSettingsOf can copy the numbers
// as they are; the two addresses are parsed only there.
void addRigOptions(CLI::App& cmd, RigOptions& r) {
  cmd.add_option("--rotctld", r.rotctld, "The rotator's daemon, HOST[:PORT] (port 4533 unless given)");
  cmd.add_option("--rigctld", r.rigctld, "The radio's daemon, HOST[:PORT] (port 4532 unless given)");
  cmd.add_option("--downlink", r.downlink, "Downlink frequency in MHz (default: the catalogue's beacon)")
      ->check(numberFromTo(0.001, 300000, "MHz"));
  cmd.add_option("--uplink", r.uplink, "Uplink frequency in MHz, set on the transmit VFO (split)")
      ->check(numberFromTo(0.001, 300000, "MHz"));
  cmd.add_option("--rotator-step", r.rotatorStep, "A smaller move is not sent, degrees (default 1)")
      ->check(numberFromTo(0, 90, "degrees"));
  cmd.add_option("--rotator-min-az", r.minAzimuth, "The rotator's least azimuth, degrees (default: its daemon's)")
      ->check(numberFromTo(-360, 720, "degrees"));
  cmd.add_option("--rotator-max-az", r.maxAzimuth, "The rotator's greatest azimuth, degrees")
      ->check(numberFromTo(-360, 720, "degrees"));
  cmd.add_option("--rotator-min-el", r.minElevation, "The rotator's least elevation, degrees")
      ->check(numberFromTo(-90, 180, "degrees"));
  cmd.add_option("--rotator-max-el", r.maxElevation, "The rotator's greatest elevation, degrees")
      ->check(numberFromTo(-90, 180, "degrees"));
}

}  // namespace

// The options live in a shared_ptr because CLI11 writes into them while parsing and the action
// reads them later, both after this function has returned.
void addNextCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<NextOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "next",
      "The next passes from now, one line each with the countdown to AOS; --watch: a live view of the\n"
      "whole terminal with a sky plot of the chosen pass. Alerts before each AOS: the bell, a voice\n"
      "(--speak), programs (--on-aos, --on-los, --on-alert).");
  cmd->add_option("--start", o->start, "Start the clock of this run at this instant, ISO 8601 (default now)");
  cmd->add_option("--hours", o->hours, "Passes up to this many hours ahead (default 12)");
  cmd->add_option("--min-elevation", o->minElevation,
                  "A pass counts from when it rises above this elevation, degrees (default 0); below it the\n"
                  "rotator waits at the next AOS azimuth")
      ->check(numberFromTo(-90, 90, "degrees"));
  cmd->add_option("--sat", o->sources.sats, std::string(kSatHelp) + ";\nrepeatable");
  cmd->add_option("--elements", o->sources.elements,
                  "Element sets from FILE in any form getbul reads instead of SATKEPN.DAT");
  cmd->add_option("--station", o->sources.station,
                  std::string(kStationForms) + "\ninstead of SATBODN.DAT: " + std::string(kStationHelp));
  cmd->add_option_function<std::string>(
         "--format",
         [o](const std::string& f) {
           // IsMember lets only the three words through, so the last branch stands for "text".
           o->format = f == "csv" ? OutputFormat::Csv : f == "json" ? OutputFormat::Json : OutputFormat::Text;
         },
         "text (one line a pass, default), csv or json (those of vellor passes, with seconds_to_aos\n"
         "and seconds_to_los)")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  cmd->add_flag("--watch", o->watch, "A live view of the whole terminal, once a second; q or Esc ends it");
  addEngineOption(*cmd, o->sources.engine,
                  "Default: sgp4 where there are full sets, kepler where SATKEPN.DAT is all there is");
  addAlertOptions(*cmd, o->alerts);
  addRigOptions(*cmd, o->rig);
  // Parsing only stores the action; runNext starts when the caller runs it.
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runNext(*o, io); }; });
}

}  // namespace cli
