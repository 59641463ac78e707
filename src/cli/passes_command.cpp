// SPDX-License-Identifier: GPL-3.0-or-later
// vellor passes: the passes of every satellite over the station, in time order.
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/passes_report.h"
#include "cli/progress_bar.h"
#include "cli/sgp4_engine.h"
#include "cli/sources.h"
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
  int jobs = 0;                  // 0: one worker per core
  std::optional<Engine> engine;  // none: SGP4 where there are full sets
};

std::int64_t spanSeconds(const PassesOptions& o) {
  double seconds = o.days ? *o.days * 86400.0 : (o.hours ? *o.hours : kDefaultHours) * 3600.0;
  if (!(seconds >= 1) || seconds > kLongestSpanDays * 86400.0)
    throw UsageError("the span must be from 1 second to 366 days");
  return static_cast<std::int64_t>(std::llround(seconds));
}

int runPasses(const PassesOptions& o, CommandIo& io) {
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  pc.files.readOnly = true;  // SATKEPN.DAT and SATBODN.DAT are only read
  const std::int64_t start =
      o.start ? parseInstant(*o.start, o.local, "--start").unixSeconds : platform::unixSecondsNow();
  const std::int64_t end = start + spanSeconds(o);
  const int year = platform::civilFromUnixMs(start * 1000).year;
  const records::GroundStation station = stationFrom(pc, o.station);
  const std::vector<passes::LookSource> sources =
      lookSourcesFor({o.engine, o.elements, o.sats, year}, pc, station, io.err);
  if (sources.empty()) throw CommandFailure("no element set is from " + std::to_string(year) + " or the year before");

  PassesReport report;
  report.format = o.format;
  report.station = station;
  report.startUnix = start;
  report.endUnix = end;
  report.minElevation = o.minElevation;
  report.local = o.local;
  for (const passes::LookSource& s : sources) {
    report.names.push_back(s.name);
    report.numbers.push_back(s.catalogueNumber);
  }

  ProgressBar bar{io.err, io.progressBar};
  PassesWriter writer = beginPasses(io.out, report);
  // The Sun of the whole span, once: the workers read it for every pass.
  const passes::SunlightContext sunlight = passes::sunlightContext(station, start, end);
  // The first write that fails (a full disk) ends the run there: the rest
  // of a long span would only be computed to be lost.
  std::optional<int> failedWrite;  // its errno
  const std::vector<passes::SatelliteSummary> summary = passes::findAllPasses(
      sources, {start, end}, o.minElevation, o.jobs,
      [&](const passes::ListedPass& lp) {
        writePass(io.out, report, writer, lp);
        if (io.out.good()) return true;
        failedWrite = errno;
        return false;
      },
      [&](std::size_t done, std::size_t total) {
        // The share done, said in satellites: done / total of the blocks of all.
        showProgress(bar, total ? done * sources.size() / total : 0, sources.size());
      },
      &sunlight);
  endProgress(bar);
  if (failedWrite) throw CommandFailure(cannotWriteOutput(*failedWrite));
  endPasses(io.out, report, writer, summary);
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (summary[i].error != passes::PositionError::none && sources[i].refused == passes::PositionError::none)
      io.err << noPositionLine(sources[i].name, summary[i].noPositionFromUnix, summary[i].error, o.local) << "\n";
  return kDone;
}

}  // namespace

void addPassesCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<PassesOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "passes",
      "The passes of every satellite of SATKEPN.DAT (or --elements) over the station of SATBODN.DAT\n"
      "(or --station), in time order: AOS, TCA with the highest elevation, LOS, azimuths, duration,\n"
      "sunlight and visibility. On SGP4 where there are full element sets (--elements, or NASADATA.ORB\n"
      "of the data folder), on the 1990 model where SATKEPN.DAT is all there is.");
  cmd->add_option("--start", o->start, "Start of the span, ISO 8601 (2018-01-21T20:40:00Z); default now");
  CLI::Option* hours = cmd->add_option("--hours", o->hours, "Length of the span in hours (default 24)");
  cmd->add_option("--days", o->days, "Length of the span in days")->excludes(hours);
  cmd->add_option("--min-elevation", o->minElevation,
                  "A pass counts from when it rises above this elevation, degrees (default 0)")
      ->check(numberFromTo(-90, 90, "degrees"));
  cmd->add_option("--sat", o->sats, std::string(kSatHelp) + ";\nrepeatable");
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
  addEngineOption(*cmd, o->engine, "Default: sgp4 where there are full sets, kepler where SATKEPN.DAT is all there is");
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runPasses(*o, io); }; });
}

}  // namespace cli
