// SPDX-License-Identifier: GPL-3.0-or-later
// vellor track: one satellite followed once a second by the PC clock, one
// line a second, the rotator and the radio driven through rotctld and rigctld,
// on SGP4 where there are full element sets, else (or with --engine kepler)
// on the interactive program's engine.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/alerts.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/sgp4_engine.h"
#include "cli/sources.h"
#include "elements/readers.h"
#include "passes/pass_finder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/stop_keys.h"
#include "rig/rig.h"
#include "cli/transmitter_list.h"
#include "tracking/rig_control.h"

namespace cli {

namespace {

struct TrackOptions {
  std::string sat;
  std::optional<std::string> rotctld, rigctld, elements, station, start, transmitter;
  std::optional<double> downlink, uplink;  // MHz
  double dopplerStep = 10;                 // Hz
  double downlinkLo = 0, uplinkLo = 0;     // MHz
  double minElevation = 0;                 // degrees
  double rotatorStep = 1;                  // degrees
  double rotatorLead = 0;                  // seconds
  std::optional<double> minAzimuth, maxAzimuth, minRotatorElevation, maxRotatorElevation;
  std::optional<std::int64_t> seconds;
  std::optional<Engine> engine;  // none: SGP4 where there are full sets
  AlertOptions alerts;
};

rig::Endpoint endpointOf(const std::string& text, int defaultPort, const char* option) {
  std::string why;
  std::optional<rig::Endpoint> e = rig::parseEndpoint(text, defaultPort, why);
  if (!e) throw UsageError(std::string(option) + " " + why);
  return *e;
}

// The daemons first: a host or port that cannot be used ends the run before anything else.
tracking::RigSettings endpointsOf(const TrackOptions& o) {
  tracking::RigSettings r;
  if (o.rotctld) r.rotctld = endpointOf(*o.rotctld, rig::kRotctldPort, "--rotctld");
  if (o.rigctld) r.rigctld = endpointOf(*o.rigctld, rig::kRigctldPort, "--rigctld");
  return r;
}

tracking::RigSettings settingsOf(const TrackOptions& o, tracking::RigSettings r) {
  r.downlinkMHz = o.downlink;
  r.uplinkMHz = o.uplink;
  r.transmitter = o.transmitter.value_or("");
  r.radio.dopplerStepHz = o.dopplerStep;
  r.radio.downlinkLoHz = o.downlinkLo * 1e6;
  r.radio.uplinkLoHz = o.uplinkLo * 1e6;
  r.minElevationDeg = o.minElevation;
  r.rotatorStepDeg = o.rotatorStep;
  r.rotatorLeadS = o.rotatorLead;
  r.minAzimuth = o.minAzimuth;
  r.maxAzimuth = o.maxAzimuth;
  r.minElevation = o.minRotatorElevation;
  r.maxElevation = o.maxRotatorElevation;
  return r;
}

// "2018-01-21T20:40:00Z  az 123.4  el  12.3  range  1234.5 km  rate  -5.123 km/s  P 123.4 12.3  F 145825123
// I 437812345  sat 145800000 437800000  [Mode V/U FM]": F and I the radio's dial as sent this second or
// last sent, "sat" the transmitter's frequencies in the satellite's frame (Hz), then its description.
// On SGP4 azimuth and elevation to 0.01 degree ("az 123.45  el  12.34"), which its double
// precision carries; the old engine's 32-bit numbers step by more than that.
std::string lineOf(const tracking::SecondOfTracking& s, const tracking::RigSettings& r, int angleDecimals) {
  char text[256];
  std::snprintf(text, sizeof text,
                angleDecimals >= 2 ? "%s  az %6.2f  el %6.2f  range %7.1f km  rate %6.3f km/s"
                                   : "%s  az %5.1f  el %5.1f  range %7.1f km  rate %6.3f km/s",
                formatInstant(s.unixSeconds, false).c_str(), s.point.azimuth, s.point.elevation, s.point.range,
                s.rangeRateKmS);
  std::string line = text;
  if (r.rotctld) {
    if (s.positionAz) {
      std::snprintf(text, sizeof text, "  P %.1f %.1f%s", *s.positionAz, *s.positionEl, s.park ? " park" : "");
      line += text;
    } else {
      line += "  P -";
    }
  }
  if (!r.rigctld || (!s.satelliteDownlinkHz && !s.satelliteUplinkHz)) return line;
  if (s.satelliteDownlinkHz) line += s.downlinkHz ? "  F " + std::to_string(*s.downlinkHz) : "  F -";
  if (s.satelliteUplinkHz) line += s.uplinkHz ? "  I " + std::to_string(*s.uplinkHz) : "  I -";
  const auto hz = [](const std::optional<double>& f) { return f ? std::to_string(std::llround(*f)) : "-"; };
  line += "  sat " + hz(s.satelliteDownlinkHz);
  if (s.satelliteUplinkHz) line += " " + hz(s.satelliteUplinkHz);
  return line + "  [" + s.transmitter + "]";
}

// The satellite of --sat on the engine of the run; CommandFailure when its
// set is of another year (Kepler) or the engine refuses it.
passes::LookSource trackedSource(const TrackOptions& o, platform::Pc& pc, const records::GroundStation& station,
                                 std::int64_t firstSecond, std::ostream& err) {
  const int year = platform::civilFromUnixMs(firstSecond * 1000).year;
  std::vector<passes::LookSource> found = lookSourcesFor({o.engine, o.elements, {o.sat}, year}, pc, station, err);
  if (found.empty()) throw CommandFailure("no element set of " + o.sat + " for " + std::to_string(year));
  const passes::LookSource& s = found.front();
  if (s.refused != passes::PositionError::none)
    throw CommandFailure(s.name + ": " + s.engineLabel + " refuses the element set: " + passes::describe(s.refused));
  return s;
}

// The transmitter the radio follows: --transmitter among the folder's
// transmitters.json, else its default, else the catalogue's beacon, with
// --downlink and --uplink in place of its frequencies.
std::optional<tracking::RadioTransmitter> transmitterOf(const tracking::RigSettings& settings, const platform::Pc& pc,
                                                        const passes::LookSource& sat, std::ostream& err) {
  const std::vector<elements::Transmitter> all = folderTransmitters(pc, err);
  bool named = true;
  const std::optional<tracking::RadioTransmitter> chosen =
      tracking::chosenTransmitter(transmittersOf(all, sat.catalogueNumber), settings.transmitter, sat.beaconMHz, named);
  if (!named)
    throw CommandFailure("no transmitter of " + sat.name + " matches \"" + settings.transmitter +
                         "\" (vellor transmitters --sat lists them)");
  return tracking::tunedTransmitter(settings, chosen);
}

// The passes of the tracked satellite the alerts look at: from a while back
// (a pass up at the start has its real AOS) to the next-AOS horizon.
std::vector<AlertPass> alertPassesOf(const passes::LookSource& source, const TrackOptions& o, std::int64_t from) {
  const passes::SatellitePasses found = passes::findPasses(source, {from - 6 * 3600, from + tracking::kNextAosSearchS},
                                                           static_cast<float>(o.minElevation));
  std::vector<AlertPass> out;
  for (const passes::Pass& p : found.passes)
    out.push_back(
        {source.name, source.catalogueNumber, p.aosUnix, p.losUnix, p.aosAzimuth, p.losAzimuth, p.maxElevation});
  return out;
}

// The alerts of the run (none when no alert option was given).
struct TrackAlerts {
  std::optional<Alerter> alerter;
  std::vector<AlertPass> passes;
  std::int64_t until = 0;  // the passes are known up to here
};

AlertSinks trackSinks(CommandIo& io) {
  return {[&io](const std::string& line) { io.err << line << std::endl; },
          [&io] {
            if (io.progressBar) io.err << '\a' << std::flush;  // standard error is a terminal
          }};
}

void alertsOfSecond(TrackAlerts& a, const passes::LookSource& source, const TrackOptions& o, std::int64_t second,
                    CommandIo& io) {
  if (!a.alerter) return;
  if (second + 86400 > a.until) {
    a.passes = alertPassesOf(source, o, second);
    a.until = second + tracking::kNextAosSearchS;
  }
  const AlertSinks sinks = trackSinks(io);
  for (const DueAlert& due : alertsDue(a.passes, a.alerter->settings.minutes, second - 1, second))
    deliverAlert(*a.alerter, due, sinks);
  pollAlerter(*a.alerter, sinks);
}

int runTrack(const TrackOptions& o, CommandIo& io) {
  TrackAlerts alerts;
  if (std::optional<AlertSettings> settings = alertSettingsOf(o.alerts, false))
    alerts.alerter = makeAlerter(*settings, false);
  tracking::RigSettings endpoints = endpointsOf(o);
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  pc.files.readOnly = true;  // SATKEPN.DAT and SATBODN.DAT are only read
  // The PC clock of this run: the system clock, or --start from the moment the run begins.
  const std::int64_t nowMs = rig::systemUnixMs();
  const std::int64_t firstSecond = o.start ? parseInstant(*o.start, false, "--start").unixSeconds : nowMs / 1000 + 1;
  const std::int64_t firstTickMs = rig::monotonicMs() + (o.start ? 0 : firstSecond * 1000 - nowMs);
  const records::GroundStation station = stationFrom(pc, o.station);
  const passes::LookSource sat = trackedSource(o, pc, station, firstSecond, io.err);
  passes::LookMemo memo;
  tracking::RigControl rig = tracking::makeRigControl(settingsOf(o, endpoints));
  if (rig.settings.rigctld) {
    tracking::followTransmitter(rig, transmitterOf(rig.settings, pc, sat, io.err));
    if (!rig.radioPlan)
      io.err << "vellor track: no transmitter or beacon frequency for " << sat.name
             << " and no --downlink: the radio is not tuned\n";
  }

  platform::StopKeys keys;
  platform::watchStopKeys(keys);
  std::int64_t tick = 0;
  std::optional<std::string> failure;
  while (!o.seconds || tick < *o.seconds) {
    // The pace: second k of the run at firstTickMs + 1000 k; seconds missed
    // (the machine was suspended) are skipped, never caught up.
    const std::int64_t dueMs = firstTickMs + 1000 * tick;
    while (!platform::stopRequested(keys) && rig::monotonicMs() < dueMs)
      tracking::waitForRig(rig, dueMs, platform::stopKeysFd(keys));
    if (keys.stopped) break;
    const tracking::SecondOfTracking second = tracking::steerOn(rig, sat, memo, firstSecond + tick);
    if (!second.hasPosition) {
      failure = noPositionLine(sat.name, firstSecond + tick, second.error);  // the daemons are still let go below
      break;
    }
    errno = 0;
    io.out << lineOf(second, rig.settings, sat.angleDecimals) << std::endl;
    if (!io.out) {  // the output cannot be written: the run ends and says why (the daemons are let go below)
      failure = cannotWriteOutput(errno);
      break;
    }
    alertsOfSecond(alerts, sat, o, firstSecond + tick, io);
    for (const std::string& m : second.messages) io.err << m << std::endl;
    tick = std::max(tick + 1, (rig::monotonicMs() - firstTickMs) / 1000);
  }
  tracking::endRig(rig);
  for (const std::string& m : tracking::takeRigMessages(rig)) io.err << m << std::endl;
  if (alerts.alerter) endAlerter(*alerts.alerter, trackSinks(io));
  platform::releaseStopKeys(keys);
  if (failure) throw CommandFailure(*failure);
  return kDone;
}

}  // namespace

void addTrackCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<TrackOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "track",
      "Follow one satellite once a second by the PC clock without the full screen: one line a second\n"
      "(time, azimuth, elevation, range, range rate, the commands sent), the antenna rotator through\n"
      "rotctld and the radio's Doppler-corrected frequencies through rigctld. Ctrl-C or Esc ends it.\n"
      "All of it (and the park at the next AOS) comes from SGP4 on the full element sets (--elements,\n"
      "or NASADATA.ORB of the data folder); from the 1990 model where SATKEPN.DAT is all there is.");
  cmd->add_option("--sat", o->sat, std::string(kSatHelp))->required();
  cmd->add_option("--rotctld", o->rotctld, "The rotator's daemon, HOST[:PORT] (port 4533 unless given)");
  cmd->add_option("--rigctld", o->rigctld, "The radio's daemon, HOST[:PORT] (port 4532 unless given)");
  cmd->add_option("--downlink", o->downlink, "Downlink frequency in MHz (default: the catalogue's beacon)")
      ->check(numberFromTo(0.001, 300000, "MHz"));
  cmd->add_option("--uplink", o->uplink, "Uplink frequency in MHz, set on the transmit VFO (split)")
      ->check(numberFromTo(0.001, 300000, "MHz"));
  cmd->add_option("--transmitter", o->transmitter,
                  "The satellite's transmitter the radio follows, part of its description or its uuid, from\n"
                  "transmitters.json (default: its first alive transceiver or transponder, else the catalogue's\n"
                  "beacon, else its first alive transmitter)");
  cmd->add_option("--doppler-step", o->dopplerStep,
                  "A frequency is sent only when it moved at least this much, Hz (default 10)")
      ->check(numberFromTo(0, 1e6, "Hz"));
  cmd->add_option("--downlink-lo", o->downlinkLo,
                  "The down-converter's local oscillator, MHz: the radio is tuned to the downlink minus it")
      ->check(numberFromTo(-300000, 300000, "MHz"));
  cmd->add_option("--uplink-lo", o->uplinkLo, "The transverter's local oscillator, MHz: the uplink minus it")
      ->check(numberFromTo(-300000, 300000, "MHz"));
  cmd->add_option("--rotator-lead", o->rotatorLead,
                  "Command the rotator where the satellite will be this many seconds later (default 0)")
      ->check(numberFromTo(0, 60, "seconds"));
  cmd->add_option("--min-elevation", o->minElevation,
                  "Below this elevation the rotator waits at the next AOS azimuth, degrees (default 0)")
      ->check(numberFromTo(-90, 90, "degrees"));
  cmd->add_option("--rotator-step", o->rotatorStep, "A smaller move is not sent, degrees (default 1)")
      ->check(numberFromTo(0, 90, "degrees"));
  cmd->add_option("--rotator-min-az", o->minAzimuth, "The rotator's least azimuth, degrees (default: its daemon's)")
      ->check(numberFromTo(-360, 720, "degrees"));
  cmd->add_option("--rotator-max-az", o->maxAzimuth, "The rotator's greatest azimuth, degrees")
      ->check(numberFromTo(-360, 720, "degrees"));
  cmd->add_option("--rotator-min-el", o->minRotatorElevation, "The rotator's least elevation, degrees")
      ->check(numberFromTo(-90, 180, "degrees"));
  cmd->add_option("--rotator-max-el", o->maxRotatorElevation, "The rotator's greatest elevation, degrees")
      ->check(numberFromTo(-90, 180, "degrees"));
  cmd->add_option("--elements", o->elements, "Element sets from FILE in any form getbul reads instead of SATKEPN.DAT");
  cmd->add_option("--station", o->station,
                  std::string(kStationForms) + "\ninstead of SATBODN.DAT: " + std::string(kStationHelp));
  cmd->add_option("--start", o->start, "Start the PC clock of this run at this instant, ISO 8601 (default now)");
  cmd->add_option("--seconds", o->seconds, "End after this many seconds (default: until Ctrl-C or Esc)")
      ->check(numberFromTo(1, 1e9, "seconds"));
  addEngineOption(*cmd, o->engine, "Default: sgp4 where there are full sets, kepler where SATKEPN.DAT is all there is");
  addAlertOptions(*cmd, o->alerts);
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runTrack(*o, io); }; });
}

}  // namespace cli
