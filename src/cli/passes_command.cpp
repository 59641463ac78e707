// vellor passes: the passes of every satellite over the station, in time order.
#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/passes_report.h"
#include "cli/progress_bar.h"
#include "cli/sgp4_engine.h"
#include "cli/sources.h"
#include "engine/orbit.h"
#include "passes/parallel.h"
#include "platform/clock.h"
#include "platform/command_line_io.h"
#include "platform/files.h"

namespace cli {

namespace {

constexpr double kDefaultHours = 24;
constexpr double kLongestSpanDays = 366;

struct PassesOptions {
  std::optional<std::string> start;
  std::optional<double> hours, days;
  float minElevation = 0;  // degrees
  std::vector<std::string> sats;
  std::optional<std::string> elements, station;
  OutputFormat format = OutputFormat::Text;
  bool local = false;
  int jobs = 0;  // 0: one worker per core
  Engine engine = Engine::Kepler;
};

std::int64_t spanSeconds(const PassesOptions& o) {
  double seconds = o.days ? *o.days * 86400.0 : (o.hours ? *o.hours : kDefaultHours) * 3600.0;
  if (!(seconds >= 1) || seconds > kLongestSpanDays * 86400.0)
    throw UsageError("the span must be from 1 second to 366 days");
  return static_cast<std::int64_t>(std::llround(seconds));
}

// The passes on SGP4: every set of --elements, on several cores, each
// result and each message in the set's own place.
int runSgp4Passes(const PassesOptions& o, CommandIo& io, const records::GroundStation& station, std::int64_t start,
                  std::int64_t end) {
  const std::vector<elements::ElementSet> sets = fullSetsFrom(o.elements, o.sats, io.err);
  const sgp4::Observer observer = sgp4ObserverOf(station);
  PassesReport report;
  report.station = station;
  report.startUnix = start;
  report.endUnix = end;
  report.minElevation = o.minElevation;
  report.local = o.local;
  report.results.resize(sets.size());
  std::vector<std::string> messages(sets.size());
  std::atomic<std::size_t> next{0}, done{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < sets.size(); ++done) {
      std::ostringstream err;
      report.results[i] = sgp4PassesOf(sets[i], observer, {start, end}, o.minElevation, err);
      messages[i] = err.str();
    }
  };
  const int workers =
      std::max(1, std::min<int>(o.jobs > 0 ? o.jobs : passes::coreCount(), static_cast<int>(sets.size())));
  std::vector<std::thread> pool;
  for (int k = 0; k < workers; ++k) pool.emplace_back(work);
  ProgressBar bar{io.err, io.progressBar};
  while (done < sets.size()) {
    showProgress(bar, done, sets.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (std::thread& t : pool) t.join();
  endProgress(bar);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    io.err << messages[i];
    report.names.push_back(sets[i].name);
  }
  writePasses(io.out, report, o.format);
  return kDone;
}

int runPasses(const PassesOptions& o, CommandIo& io) {
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  const std::int64_t start =
      o.start ? parseInstant(*o.start, o.local, "--start").unixSeconds : platform::unixSecondsNow();
  const std::int64_t end = start + spanSeconds(o);
  if (o.engine == Engine::Sgp4) {
    if (!o.elements) fullSetsFrom(o.elements, o.sats, io.err);  // the line that says --elements is needed
    return runSgp4Passes(o, io, stationFrom(pc, o.station), start, end);
  }
  const int year = platform::civilFromUnixMs(start * 1000).year;
  const engine::SiderealTable table = siderealTableFor(year);
  const records::GroundStation station = stationFrom(pc, o.station);
  std::vector<Satellite> chosen = selectByName(satellitesFrom(pc, o.elements, io.err), o.sats);

  const engine::EngineConstants c;
  const engine::ObserverSite observer = engine::setUpObserver(c, station);
  PassesReport report;
  report.station = station;
  report.startUnix = start;
  report.endUnix = end;
  report.minElevation = o.minElevation;
  report.local = o.local;
  std::vector<passes::SatelliteOrbit> orbits;
  for (const Satellite& s : chosen) {
    if (!onSpanScale(s, year, io.err)) continue;
    float base = engine::siderealBaseFor(table, s.elements.epochYear, 0);
    orbits.push_back(passes::orbitOf(c, s.elements, base));
    report.names.push_back(s.name);
  }
  if (orbits.empty()) throw CommandFailure("no element set is from " + std::to_string(year) + " or the year before");

  ProgressBar bar{io.err, io.progressBar};
  report.results = passes::findAllPasses(c, orbits, observer, {start, end}, o.minElevation, o.jobs,
                                         [&](std::size_t done, std::size_t total) { showProgress(bar, done, total); });
  endProgress(bar);
  writePasses(io.out, report, o.format);
  return kDone;
}

}  // namespace

void addPassesCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<PassesOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "passes",
      "The passes of every satellite of SATKEPN.DAT (or --elements) over the station of SATBODN.DAT\n"
      "(or --station), in time order: AOS, TCA with the highest elevation, LOS, azimuths, duration.");
  cmd->add_option("--start", o->start, "Start of the span, ISO 8601 (2018-01-21T20:40:00Z); default now");
  CLI::Option* hours = cmd->add_option("--hours", o->hours, "Length of the span in hours (default 24)");
  cmd->add_option("--days", o->days, "Length of the span in days")->excludes(hours);
  cmd->add_option("--min-elevation", o->minElevation,
                  "A pass counts from when it rises above this elevation, degrees (default 0)")
      ->check(numberFromTo(-90, 90, "degrees"));
  cmd->add_option("--sat", o->sats, "Only this satellite, as the catalogue lists it (case-insensitive); repeatable");
  cmd->add_option("--elements", o->elements,
                  "Element sets from FILE in any form getbul reads (TLE, 3LE, bulletin, OMM XML/JSON/CSV)\n"
                  "instead of SATKEPN.DAT; no limit of 20 satellites");
  cmd->add_option("--station", o->station,
                  std::string(kStationForms) + "\ninstead of SATBODN.DAT: " + std::string(kStationHelp));
  cmd->add_option_function<std::string>(
         "--format",
         [o](const std::string& f) {
           o->format = f == "csv" ? OutputFormat::Csv : f == "json" ? OutputFormat::Json : OutputFormat::Text;
         },
         "text (a table, default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  cmd->add_flag("--local", o->local, "Times in the local time zone (TZ) with their offset; UTC otherwise");
  cmd->add_option("--jobs", o->jobs, "Number of workers (default: one per core)")
      ->check(numberFromTo(1, 1024, "workers"));
  addEngineOption(*cmd, o->engine);
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runPasses(*o, io); }; });
}

}  // namespace cli
