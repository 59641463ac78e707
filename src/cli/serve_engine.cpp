// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/serve_engine.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "basic/year.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/passes_report.h"
#include "cli/sources.h"
#include "passes/parallel.h"
#include "platform/clock.h"
#include "elements/readers.h"
#include "engine/timebase.h"
#include "rig/rig.h"
#include "tracking/rig_control.h"

namespace cli {

// Turns the source options into the station and satellites that the API answers from, and follows
// one satellite with the rotator and radio. servedStationFrom builds the ServedStation; contextOf
// copies it for the API but keeps a reference for pass lists, so it must outlive the context. The
// rig side lives in one FollowControl: a request stores a choice with chooseFollowed, the clock
// thread acts on it in steerFollowed, and followStateOf reports the result. endFollow comes last,
// when no request can choose any more.
void addServeSourceOptions(CLI::App& cmd, ServeSources& o) {
  cmd.add_option("--elements", o.elements,
                 "Element sets from FILE in any form getbul reads instead of SATKEPN.DAT (needed by\n"
                 "--engine sgp4)");
  cmd.add_option("--station", o.station,
                 "LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]] instead of SATBODN.DAT; longitude EAST positive");
  cmd.add_option("--start", o.start, "Start the program's clock at this instant, ISO 8601 (default now)");
  cmd.add_option("--rotctld", o.rotctld, "The rotator's daemon, HOST[:PORT] (port 4533 unless given)");
  cmd.add_option("--rigctld", o.rigctld, "The radio's daemon, HOST[:PORT] (port 4532 unless given)");
  addEngineOption(cmd, o.engine, "sgp4 where the folder or --elements has full sets, else kepler");
}

namespace {

// ISO 8601 of the epoch of a source's element set (to the second).
std::string epochText(const passes::LookSource& s) {
  double unix = 0;
  if (s.kepler) {
    const records::ElementRecord& e = s.kepler->orbit.elements;
    // epochDay counts from 1, so 1.0 is the first midnight of the year: day 32.5 adds 31.5 days
    // and gives 1 February, 12:00.
    unix = static_cast<double>(passes::unixOfYearStart(basic::fullYear(e.epochYear))) + (e.epochDay - 1.0) * 86400.0;
  } else if (s.sgp4) {
    // Julian day 2440587.5 is 1970-01-01T00:00Z.
    const sgp4::Satellite& sat = s.sgp4->satellite;
    // The large day number is subtracted before the fraction is added, which keeps the fraction's
    // precision. A date of 2440588.5 with fraction 0.25 gives 1.25 days, or 108000 seconds.
    unix = (sat.epochJulianDay - 2440587.5 + sat.epochDayFraction) * 86400.0;
  }
  // floor, not a plain cast, so that an epoch before 1970 also goes down to its second: -0.5
  // becomes -1.
  return formatInstant(static_cast<std::int64_t>(std::floor(unix)), false);
}

std::optional<double> beaconOf(const passes::LookSource& s) {
  if (!s.kepler || !(s.kepler->orbit.elements.beaconFreq > 0)) return std::nullopt;
  return static_cast<double>(s.kepler->orbit.elements.beaconFreq);
}

// The `vellor passes --format json` document of the span, written by the
// pass list's own writer.
std::string passesJson(const ServedStation& s, std::int64_t startUnix, const PassesQuery& q,
                       const std::vector<std::size_t>& chosen) {
  std::vector<passes::LookSource> sources;
  // No choice means every satellite; otherwise the list follows the order of `chosen`, whose
  // indexes must be valid in s.satellites, as nothing checks them here.
  if (chosen.empty())
    for (const ServedSatellite& sat : s.satellites) sources.push_back(sat.source);
  for (std::size_t i : chosen) sources.push_back(s.satellites[i].source);
  PassesReport report;
  report.format = OutputFormat::Json;
  report.station = s.station;
  report.startUnix = startUnix;
  // Rounded, so that a product just short of a whole second does not lose one: 1.5 hours is 5400
  // seconds.
  report.endUnix = startUnix + static_cast<std::int64_t>(std::llround(q.hours * 3600.0));
  report.minElevation = static_cast<float>(q.minElevationDeg);
  // Names and numbers are filled in the same order as `sources`, which the pass search gets below.
  for (const passes::LookSource& src : sources) {
    report.names.push_back(src.name);
    report.numbers.push_back(src.catalogueNumber);
  }
  std::ostringstream out;
  // The writer is carried from beginPasses through each writePass to endPasses, and the text is
  // whole only after the last of them.
  PassesWriter writer = beginPasses(out, report);
  // Two workers: a pass list for a page is small, and the other requests
  // and the clock thread keep their cores.
  const passes::SunlightContext sunlight = passes::sunlightContext(s.station, report.startUnix, report.endUnix);
  const std::vector<passes::SatelliteSummary> summary = passes::findAllPasses(
      sources, {report.startUnix, report.endUnix}, report.minElevation, 2,
      [&](const passes::ListedPass& lp) {
        writePass(out, report, writer, lp);
        return true;
      },
      {}, &sunlight);
  endPasses(out, report, writer, summary);
  return out.str();
}

}  // namespace

ServedStation servedStationFrom(platform::Pc& pc, const ServeSources& o, std::int64_t startUnix, std::ostream& err) {
  ServedStation s;
  s.station = stationFrom(pc, o.station);
  const std::vector<RunSatellite> all = runSatellites(o.elements, pc, err);
  s.engine = engineFor(o.engine, all);
  // The year is that of the program's clock, so with --start the elements are judged against the
  // chosen time and not today's.
  const int year = platform::civilFromUnixMs(startUnix * 1000).year;
  for (passes::LookSource& source : lookSourcesFor({o.engine, o.elements, {}, year}, pc, s.station, err)) {
    ServedSatellite sat;
    sat.epoch = epochText(source);
    sat.downlinkMHz = beaconOf(source);
    // The names `sat` may give it: those of the run's satellite it was made from.
    for (const RunSatellite& r : all)
      if (r.shown == source.name && r.names.catalogueNumber == source.catalogueNumber) sat.names = r.names;
    // When no satellite of the run matches by both shown name and number, the shown name stands
    // in, so that the satellite still has a name to be asked for by.
    if (sat.names.elementName.empty() && sat.names.shortName.empty()) sat.names.elementName = source.name;
    // Moved last, because the epoch, the beacon and the name match above still read the source.
    sat.source = std::move(source);
    s.satellites.push_back(std::move(sat));
  }
  // Reached when files held sets but lookSourcesFor dropped them all, for example as too far from
  // the year on the Kepler engine.
  if (s.satellites.empty())
    throw CommandFailure("no element set is from " + std::to_string(year) + " or the year before");
  return s;
}

// The caller must still set nowUnix, follow and followState before serving, since calling an empty
// std::function throws. Satellites keep their order, so an index the API finds in the context
// means the same one in the ServedStation.
ServeContext contextOf(const ServedStation& s, const std::string& token) {
  ServeContext c;
  c.station = s.station;
  c.engineName = s.engine == Engine::Sgp4 ? "sgp4" : "kepler";
  c.satellites = s.satellites;
  c.token = token;
  c.passesDocument = [&s](std::int64_t start, const PassesQuery& q, const std::vector<std::size_t>& chosen) {
    return passesJson(s, start, q, chosen);
  };
  return c;
}

// ----- the rotator and the radio ---------------------------------------------

struct FollowControl {
  std::mutex mutex;  // the page chooses, the clock thread steers
  tracking::RigControl rig;
  // An index into ServedStation::satellites, empty until the page first chooses.
  std::optional<std::size_t> chosen;
  FollowState state;
};

// A malformed daemon address is a usage error here, before runServe opens its socket. No lock is
// needed, as no other thread has the handle yet.
FollowHandle makeFollowControl(const ServedStation&, const ServeSources& o) {
  FollowHandle f{std::make_shared<FollowControl>()};
  tracking::RigSettings settings;
  std::string why;
  if (o.rotctld) {
    std::optional<rig::Endpoint> e = rig::parseEndpoint(*o.rotctld, rig::kRotctldPort, why);
    if (!e) throw UsageError("--rotctld " + why);
    settings.rotctld = *e;
  }
  if (o.rigctld) {
    std::optional<rig::Endpoint> e = rig::parseEndpoint(*o.rigctld, rig::kRigctldPort, why);
    if (!e) throw UsageError("--rigctld " + why);
    settings.rigctld = *e;
  }
  f.control->rig = tracking::makeRigControl(settings);
  f.control->state.configured = tracking::configured(settings);
  return f;
}

// Only notes the choice; commands go out at the next steerFollowed, so the reported satellite can
// change up to a second later. The index must be valid, because it is used there unchecked.
void chooseFollowed(FollowHandle& f, std::size_t satellite) {
  std::lock_guard<std::mutex> lock(f.control->mutex);
  f.control->chosen = satellite;
}

// Returns a copy made under the lock, so an answer never mixes texts from before and after a
// steering step.
FollowState followStateOf(const FollowHandle& f) {
  std::lock_guard<std::mutex> lock(f.control->mutex);
  return f.control->state;
}

// Also serves as the clock loop's sleep when no daemon is configured, with `wakeFd` passed on so
// that a key can end it. A negative `ms`, possible when the second falls due between the caller's
// test and its subtraction, counts as zero.
void waitForFollow(FollowHandle& f, std::int64_t ms, int wakeFd) {
  if (!f.control->state.configured) {
    tracking::waitForRig(f.control->rig, rig::monotonicMs() + std::max<std::int64_t>(ms, 0), wakeFd);
    return;
  }
  std::lock_guard<std::mutex> lock(f.control->mutex);
  tracking::waitForRig(f.control->rig, rig::monotonicMs() + std::max<std::int64_t>(ms, 0), wakeFd);
}

void steerFollowed(FollowHandle& f, const ServedStation& s, std::int64_t unixSeconds, std::ostream& err) {
  FollowControl& c = *f.control;
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.state.configured || !c.chosen) return;
  const ServedSatellite& sat = s.satellites[*c.chosen];
  // Set before the position test, so the page shows the new choice even when it has no position
  // and nothing is sent.
  c.state.satellite = sat.source.name;
  const passes::LookSample p = passes::sampleAt(sat.source, static_cast<double>(unixSeconds));
  if (!p.hasPosition) return;
  // Set anew each second, since the choice may have changed, and before followTransmitter, which
  // is handed a transmitter worked out from these settings.
  c.rig.settings.downlinkMHz = sat.downlinkMHz;
  c.rig.settings.uplinkMHz = sat.uplinkMHz;
  tracking::followTransmitter(c.rig, tracking::tunedTransmitter(c.rig.settings, std::nullopt));
  passes::LookMemo memo;
  tracking::SecondOfTracking second = tracking::steerOn(c.rig, sat.source, memo, unixSeconds);
  std::ostringstream rot, radio;
  if (second.positionAz) rot << "P " << fixed(*second.positionAz, 1) << " " << fixed(*second.positionEl, 1);
  if (second.downlinkHz) radio << "F " << *second.downlinkHz;
  // The two spaces appear only after a downlink: both give "F 145825123  I 435250000", an uplink
  // alone "I 435250000".
  if (second.uplinkHz) radio << (second.downlinkHz ? "  " : "") << "I " << *second.uplinkHz;
  // A second without a command leaves the last one on show.
  if (!rot.str().empty()) c.state.rotator = rot.str();
  if (!radio.str().empty()) c.state.radio = radio.str();
  // Every message goes to the error stream, but the state keeps only the last.
  for (const std::string& m : second.messages) {
    c.state.message = m;
    err << m << std::endl;
  }
}

void endFollow(FollowHandle& f, std::ostream& err) {
  std::lock_guard<std::mutex> lock(f.control->mutex);
  tracking::endRig(f.control->rig);
  // Taken after endRig, so that messages raised while letting the daemons go are printed too.
  for (const std::string& m : tracking::takeRigMessages(f.control->rig)) err << m << std::endl;
}

}  // namespace cli
