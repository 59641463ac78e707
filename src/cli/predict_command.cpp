// SPDX-License-Identifier: GPL-3.0-or-later
// vellor predict: the prediction report of the dialogue (key P) without the
// dialogue. The report is made by the dialogue's own run, from the answers
// the options stand for, as the first request of a fresh program run:
// byte for byte what the dialogue writes to SATDATA.TXT. Its rows as data
// (--format csv|json) come from the satellite's look-angle source: on the
// Kepler engine at the run's own day numbers, with the run's step-to-step
// range rate, so that every number is the report's.
#include <charconv>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "basic/year.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/sgp4_engine.h"
#include "cli/sources.h"
#include "data/catalogue.h"
#include "data/station_file.h"
#include "elements/readers.h"
#include "engine/orbit.h"
#include "passes/look_source.h"
#include "passes/sunlight.h"
#include "platform/clock.h"
#include "platform/command_line_io.h"
#include "platform/files.h"
#include "prediction/report.h"
#include "prediction/request.h"

namespace cli {

namespace {

enum class PredictFormat { Text, Csv, Json };

struct PredictOptions {
  std::string sat;
  std::optional<std::string> start;
  double hours = 24;
  float stepMinutes = 1;
  float minElevation = 0;  // degrees
  std::optional<float> freqMHz;
  std::optional<std::string> output;
  PredictFormat format = PredictFormat::Text;
  bool local = false;
  std::optional<Engine> engine;  // none: Kepler for the text, SGP4 for data where there are full sets
  std::optional<std::string> elements;
};

constexpr int kDialogueNumbers = 20;  // the dialogue lists the catalogue's entries 1 to 20

// The number the dialogue lists when --sat is one from 1 to 20; a larger
// number is a catalogue number.
std::optional<int> dialogueNumber(const std::string& sat) {
  int number = 0;
  auto [end, ec] = std::from_chars(sat.data(), sat.data() + sat.size(), number);
  if (sat.empty() || ec != std::errc() || end != sat.data() + sat.size()) return std::nullopt;
  if (number < 1 || number > kDialogueNumbers) return std::nullopt;
  return number;
}

// The satellite of --sat among `all` (0-based): the number the dialogue
// lists (for an element file, its place in the file), or as --sat matches
// names and catalogue numbers.
std::size_t satelliteOf(const std::vector<RunSatellite>& all, const std::string& sat, const std::string& listing) {
  if (std::optional<int> number = dialogueNumber(sat)) {
    if (*number > static_cast<int>(all.size()))
      throw UsageError("--sat " + sat + ": " + listing + " 1 to " + std::to_string(all.size()));
    return static_cast<std::size_t>(*number - 1);
  }
  return selectSatellites(namesOf(all), {sat}).front();
}

// The shortest text that reads back as the same 32-bit value.
double shortest(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::stod(std::string(buf, end));
}
std::string shortestText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

// Unix seconds of a report row: its whole day on the element set's scale
// and the seconds the row prints (the floor of the day's fraction, as the
// report has it, so data and text give the same second).
std::int64_t rowUnix(const prediction::ReportRow& row, float epochYear) {
  std::int64_t dayZero = passes::unixOfYearStart(basic::fullYear(epochYear)) - 86400;
  double seconds = std::floor((row.T - static_cast<double>(row.day)) * 86400.0);
  return dayZero + static_cast<std::int64_t>(row.day) * 86400 + static_cast<std::int64_t>(seconds);
}

void writeRows(std::ostream& out, const PredictOptions& o, const std::string& name, const records::GroundStation& st,
               std::int64_t start, float epochYear, float beacon, const std::vector<prediction::ReportRow>& rows) {
  // Sunlit: outside the Earth's umbra at the row's position (the engine's
  // own sub-satellite point and radius) and time.
  const passes::SunlightContext sun =
      passes::sunlightContext(st, start, start + static_cast<std::int64_t>(std::ceil(o.hours * 3600.0)));
  auto sunlit = [&](const prediction::ReportRow& r) {
    return passes::sunlitAt(passes::earthFixedOf(r.point), static_cast<double>(rowUnix(r, epochYear)), sun);
  };
  if (o.format == PredictFormat::Csv) {
    out << "time,day_number,azimuth_deg,elevation_deg,doppler_hz,range_km,height_km,latitude_deg,"
           "west_longitude_deg,phase,orbit,sunlit\n";
    for (const prediction::ReportRow& r : rows) {
      const engine::TrackPoint& p = r.point;
      out << formatInstant(rowUnix(r, epochYear), o.local) << "," << fixed(r.T, 7) << "," << shortestText(p.azimuth)
          << "," << shortestText(p.elevation) << "," << shortestText(p.doppler) << "," << shortestText(p.range) << ","
          << shortestText(p.height) << "," << shortestText(p.latitude) << "," << shortestText(p.longitude) << ","
          << shortestText(p.phase) << "," << shortestText(p.orbitNumber) << "," << (sunlit(r) ? "true" : "false")
          << "\n";
    }
    return;
  }
  using nlohmann::ordered_json;
  ordered_json doc;
  doc["satellite"] = name;
  doc["beacon_mhz"] = shortest(beacon);
  doc["station"] = {{"label", st.label},
                    {"latitude_deg", shortest(st.latitude)},
                    {"west_longitude_deg", shortest(st.westLongitude)},
                    {"height_m", st.height}};
  doc["span"] = {{"start", formatInstant(start, o.local)},
                 {"hours", o.hours},
                 {"step_min", shortest(o.stepMinutes)},
                 {"min_elevation_deg", shortest(o.minElevation)}};
  ordered_json list = ordered_json::array();
  for (const prediction::ReportRow& r : rows) {
    const engine::TrackPoint& p = r.point;
    list.push_back({{"time", formatInstant(rowUnix(r, epochYear), o.local)},
                    {"day_number", r.T},
                    {"azimuth_deg", shortest(p.azimuth)},
                    {"elevation_deg", shortest(p.elevation)},
                    {"doppler_hz", shortest(p.doppler)},
                    {"range_km", shortest(p.range)},
                    {"height_km", shortest(p.height)},
                    {"latitude_deg", shortest(p.latitude)},
                    {"west_longitude_deg", shortest(p.longitude)},
                    {"phase", shortest(p.phase)},
                    {"orbit", shortest(p.orbitNumber)},
                    {"sunlit", sunlit(r)}});
  }
  doc["rows"] = list;
  out << doc.dump(2) << "\n";
}

// The report's rows from the satellite's look-angle source: the run's own
// day numbers (prediction::forEachStep), the engine's 32-bit numbers at
// each (LookSample::point, at the day number itself), and the range rate
// and Doppler shift from one step to the next as the report makes them,
// from a fresh memory as in the first request of a program run. A step
// below the minimum elevation moves the memory on but gives no row.
std::vector<prediction::ReportRow> reportRowsOf(const passes::LookSource& source,
                                                const prediction::PredictionRequest& r, float epochYear) {
  std::vector<prediction::ReportRow> rows;
  engine::RangeRateMemory memory;
  const float beacon = static_cast<float>(source.beaconMHz);
  prediction::forEachStep(prediction::runStepsOf(r, epochYear), [&](double T) {
    engine::TrackPoint p = passes::sampleAtDay(source, T).point;
    passes::addStepRangeRate(source, p, memory, T, beacon);
    if (p.elevation >= r.minimumElevation) rows.push_back({T, static_cast<float>(std::floor(T)), p});
  });
  return rows;
}

void writeOutput(const PredictOptions& o, CommandIo& io, const std::string& bytes) {
  if (!o.output || *o.output == "-") {
    io.out << bytes << std::flush;
    requireWritten(io.out);
    return;
  }
  platform::OutputFile f = platform::createOutputFile(*o.output);
  try {
    platform::writeOutput(f, bytes);
  } catch (...) {
    platform::closeOutput(f);
    throw CommandFailure("cannot write " + *o.output);
  }
  platform::closeOutput(f);
}

// --engine sgp4: the report's rows as data, computed by SGP4 from the set of
// --elements. The text report stays the interactive program's, on its engine.
constexpr double kDefaultBeaconMHz = 145.9;

int runSgp4Predict(const PredictOptions& o, CommandIo& io, platform::Pc& pc, std::int64_t start,
                   const std::vector<RunSatellite>& all, Engine engine) {
  const RunSatellite& chosen =
      all[satelliteOf(all, o.sat, o.elements ? *o.elements + " holds" : "the catalogue lists")];
  if (!chosen.full)
    throw CommandFailure(chosen.shown +
                         ": no full element set of its epoch and elements in NASADATA.ORB "
                         "(--engine kepler takes the catalogue's)");
  elements::ElementSet set = *chosen.full;
  set.name = chosen.shown;
  if (!platform::findDosName(pc.files.workDir, "SATBODN.DAT"))
    throw CommandFailure("no station: SATBODN.DAT is not in this folder");
  const records::GroundStation station = data::loadStation(pc);
  // The beacon: --freq, else the catalogue entry's (of the same name for a
  // set of --elements), else 145.9 MHz.
  double beacon = kDefaultBeaconMHz;
  if (o.freqMHz && *o.freqMHz != 0) {
    beacon = *o.freqMHz;
  } else if (!o.elements) {
    if (chosen.record.beaconFreq != 0) beacon = chosen.record.beaconFreq;
  } else if (platform::findDosName(pc.files.workDir, "SATKEPN.DAT")) {
    const std::string name = chosen.record.name;
    for (const records::ElementRecord& e : data::readCatalogueEntries(pc))
      if (e.name == name && e.beaconFreq != 0) beacon = e.beaconFreq;
  }
  RunSatellite named = chosen;
  named.full = set;
  const passes::LookSource source = lookSourceOf(engine, named, station, nullptr);
  if (source.refused != passes::PositionError::none)
    throw CommandFailure(set.name + ": " + source.engineLabel +
                         " refuses the element set: " + passes::describe(source.refused));

  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::ostringstream csv;
  csv << "time,azimuth_deg,elevation_deg,doppler_hz,range_km,range_rate_km_s,height_km,latitude_deg,"
         "west_longitude_deg,sunlit\n";
  const passes::SunlightContext sun =
      passes::sunlightContext(station, start, start + static_cast<std::int64_t>(std::ceil(o.hours * 3600.0)));
  passes::PositionError stopped = passes::PositionError::none;
  std::int64_t stoppedAt = 0;
  passes::LookMemo memo;
  const long steps = static_cast<long>(std::floor(o.hours * 60.0 / o.stepMinutes + 1e-9));
  for (long k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(start) + k * static_cast<double>(o.stepMinutes) * 60.0;
    const passes::LookSample s = passes::sampleAt(source, t, &memo);
    if (!s.hasPosition) {
      stopped = s.error;
      stoppedAt = static_cast<std::int64_t>(std::floor(t));
      break;
    }
    if (s.elevationDeg < o.minElevation) continue;
    const double doppler = -beacon * 1e6 * s.rangeRateKmPerS / source.speedOfLightKmS;
    const double west = s.eastLongitudeDeg <= 0 ? -s.eastLongitudeDeg : 360.0 - s.eastLongitudeDeg;
    const std::string when = formatInstant(static_cast<std::int64_t>(std::floor(t)), o.local);
    const bool sunlit = passes::sunlitAt(s.earthFixedKm, t, sun);
    csv << when << "," << fixed(s.azimuthDeg, 4) << "," << fixed(s.elevationDeg, 4) << "," << fixed(doppler, 1) << ","
        << fixed(s.rangeKm, 3) << "," << fixed(s.rangeRateKmPerS, 6) << "," << fixed(s.heightKm, 3) << ","
        << fixed(s.latitudeDeg, 4) << "," << fixed(west, 4) << "," << (sunlit ? "true" : "false") << "\n";
    rows.push_back({{"time", when},
                    {"azimuth_deg", s.azimuthDeg},
                    {"elevation_deg", s.elevationDeg},
                    {"doppler_hz", doppler},
                    {"range_km", s.rangeKm},
                    {"range_rate_km_s", s.rangeRateKmPerS},
                    {"height_km", s.heightKm},
                    {"latitude_deg", s.latitudeDeg},
                    {"west_longitude_deg", west},
                    {"sunlit", sunlit}});
  }
  if (o.format == PredictFormat::Csv) {
    writeOutput(o, io, csv.str());
  } else {
    nlohmann::ordered_json doc;
    doc["satellite"] = set.name;
    doc["engine"] = "sgp4";
    doc["beacon_mhz"] = beacon;
    doc["station"] = {{"label", station.label},
                      {"latitude_deg", shortest(station.latitude)},
                      {"west_longitude_deg", shortest(station.westLongitude)},
                      {"height_m", station.height}};
    doc["span"] = {{"start", formatInstant(start, o.local)},
                   {"hours", o.hours},
                   {"step_min", shortest(o.stepMinutes)},
                   {"min_elevation_deg", shortest(o.minElevation)}};
    doc["rows"] = rows;
    writeOutput(o, io, doc.dump(2) + "\n");
  }
  if (stopped != passes::PositionError::none) {
    io.err << noPositionLine(set.name, stoppedAt, stopped, o.local) << "\n";
    return kFailed;
  }
  return kDone;
}

int runPredict(const PredictOptions& o, CommandIo& io) {
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  pc.files.readOnly = true;  // SATKEPN.DAT and SATBODN.DAT are only read
  const std::int64_t start =
      o.start ? parseInstant(*o.start, o.local, "--start").unixSeconds : platform::unixSecondsNow() / 60 * 60;
  const platform::CivilTime t = platform::civilFromUnixMs(start * 1000);
  if (t.second != 0) throw UsageError("--start takes whole minutes, as the dialogue asks hours and minutes");
  if (!(o.stepMinutes > 0)) throw UsageError("--step must be more than 0 minutes");
  if (!(o.hours > 0) || o.hours > 24 * 366) throw UsageError("--hours must be more than 0 and at most a year");
  if (o.format == PredictFormat::Text && o.engine == Engine::Sgp4)
    throw UsageError(
        "--engine sgp4 gives the rows as data only (--format csv or json): the text report is "
        "the interactive program's, on its own engine");
  Engine engine = Engine::Kepler;  // the text report is the dialogue's, on its own engine
  if (o.format != PredictFormat::Text) {
    const std::vector<RunSatellite> all = runSatellites(o.elements, pc, io.err);
    engine = engineFor(o.engine, all);
    if (engine == Engine::Sgp4) return runSgp4Predict(o, io, pc, start, all, engine);
  }
  if (o.elements) throw UsageError("--elements goes with the SGP4 rows; the report takes SATKEPN.DAT");
  if (t.year < 1990) throw UsageError("the start must be in 1990 or later");

  state::Vellor v(pc);
  v.siderealTable = siderealTableFor(t.year);
  if (!platform::findDosName(pc.files.workDir, "SATBODN.DAT"))
    throw CommandFailure("no station: SATBODN.DAT is not in this folder");
  if (!platform::findDosName(pc.files.workDir, "SATKEPN.DAT"))
    throw CommandFailure("no satellites: SATKEPN.DAT is not in this folder");
  v.station = data::loadStation(pc);
  v.constants = engine::EngineConstants{};
  v.observer = engine::setUpObserver(v.constants, v.station);

  std::vector<records::ElementRecord> entries = data::readCatalogueEntries(pc);
  if (entries.empty()) throw CommandFailure("no satellite in the element file SATKEPN.DAT");
  const std::vector<RunSatellite> listed = runSatellites(std::nullopt, pc, io.err);
  const int number = static_cast<int>(satelliteOf(listed, o.sat, "the catalogue lists")) + 1;
  records::ElementRecord& chosen = entries[static_cast<std::size_t>(number - 1)];
  if (!onSpanScale({chosen.name, chosen}, t.year, io.err)) return kFailed;
  if (o.freqMHz && *o.freqMHz != 0) chosen.beaconFreq = *o.freqMHz;  // as an answer to the frequency question
  for (std::size_t i = 0; i < entries.size(); ++i) v.catalogue.entries[i] = entries[i];
  v.catalogue.stopSlot = static_cast<int>(entries.size()) + 1;
  v.catalogue.passed = true;

  prediction::RequestEntries in;
  in.startYear = static_cast<float>(t.year);
  in.month = static_cast<float>(t.month);
  in.day = static_cast<float>(t.day);
  in.hour = t.hour;
  in.minute = static_cast<float>(t.minute);
  in.spanHours = o.hours;
  in.spanMinutes = 0;
  in.stepMinutes = o.stepMinutes;
  in.minimumElevation = o.minElevation;
  in.satellite = number;
  const prediction::PredictionRequest request = prediction::requestFrom(in);

  if (o.format == PredictFormat::Text) {
    std::string bytes;
    prediction::OutputChannel ch = prediction::collectingChannel([&](std::string_view b) { bytes = b; });
    prediction::runReport(v, request, ch);
    writeOutput(o, io, bytes);
    return kDone;
  }
  RunSatellite satellite = listed[static_cast<std::size_t>(number - 1)];
  satellite.record = chosen;  // with the beacon of --freq
  const passes::LookSource source = lookSourceOf(engine, satellite, v.station, &v.siderealTable);
  if (source.refused != passes::PositionError::none)  // no instant has a position: no rows to give
    throw CommandFailure(chosen.name + ": " + source.engineLabel +
                         " refuses the element set: " + passes::describe(source.refused));
  std::ostringstream data;
  writeRows(data, o, chosen.name, v.station, start, chosen.epochYear, chosen.beaconFreq,
            reportRowsOf(source, request, chosen.epochYear));
  writeOutput(o, io, data.str());
  return kDone;
}

}  // namespace

void addPredictCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<PredictOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "predict",
      "The prediction report of the dialogue (main menu key P) without the dialogue: the same bytes\n"
      "it writes to SATDATA.TXT, from SATKEPN.DAT and SATBODN.DAT of the current folder.");
  cmd->add_option("--sat", o->sat,
                  "The satellite: the number the dialogue lists (1 to 20), or as elsewhere its name in any case\n"
                  "(the element file's, the catalogue's short one, the full one, or a name in parentheses of\n"
                  "it) or its catalogue number")
      ->required();
  cmd->add_option("--start", o->start,
                  "Start, ISO 8601 in whole minutes (2018-01-21T20:40Z); default the current minute");
  cmd->add_option("--hours", o->hours, "Time span in hours (default 24)");
  cmd->add_option("--step", o->stepMinutes, "Time step in minutes (default 1)");
  cmd->add_option("--min-elevation", o->minElevation, "Minimum elevation, degrees (default 0)")
      ->check(numberFromTo(-90, 90, "degrees"));
  // Mend: before, a beacon of 1e300 MHz was taken and printed "Inf"; here 0 to 300000 MHz
  // (docs/fidelity.md, predict --freq).
  cmd->add_option("--freq", o->freqMHz, "Beacon frequency for the Doppler column, MHz (default the catalogue's)")
      ->check(numberFromTo(0, 300000, "MHz"));  // as track's --downlink; 0 keeps the catalogue's
  cmd->add_option("-o,--output", o->output, "Write to FILE instead of standard output");
  cmd->add_option_function<std::string>(
         "--format",
         [o](const std::string& f) {
           o->format = f == "csv" ? PredictFormat::Csv : f == "json" ? PredictFormat::Json : PredictFormat::Text;
         },
         "text (the report, default), csv or json (its rows as data)")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  cmd->add_flag("--local", o->local, "--start and the data's times in the local time zone (TZ)");
  addEngineOption(*cmd, o->engine,
                  "Default: kepler for the text report (the dialogue's bytes); for --format csv|json sgp4\n"
                  "where there are full sets, else kepler");
  cmd->add_option("--elements", o->elements,
                  "For the SGP4 rows: the element sets, from FILE in any form getbul reads; a --sat of 1 to\n"
                  "20 is then the set's place in the file");
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runPredict(*o, io); }; });
}

}  // namespace cli
