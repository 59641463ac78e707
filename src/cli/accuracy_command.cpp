// SPDX-License-Identifier: GPL-3.0-or-later
// vellor accuracy: for each satellite, how far the catalogue's engine (the
// interactive program's) is from SGP4 over the span: the largest pointing
// difference while the satellite is above the horizon, the largest AOS and
// LOS differences, the largest Doppler difference at its beacon frequency.
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/accuracy.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/sgp4_engine.h"
#include "cli/sources.h"
#include "data/catalogue.h"
#include "elements/readers.h"
#include "platform/clock.h"
#include "platform/command_line_io.h"
#include "platform/files.h"

namespace cli {

namespace {

enum class Format { Text, Csv, Json };

struct AccuracyOptions {
  std::optional<std::string> start, elements, station;
  double hours = 24;
  std::vector<std::string> sats;
  Format format = Format::Text;
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Pair {
  elements::ElementSet set;
  records::ElementRecord record;
};

// With --elements: every set, its catalogue record made as elconv makes it,
// with the beacon of the SATKEPN.DAT entry of the same name when there is
// one. Without: the catalogue's entries, each with its full set of
// NASADATA.ORB (the bulletin the catalogue is made from), named as the
// catalogue lists it.
std::vector<Pair> pairsFrom(platform::Pc& pc, const AccuracyOptions& o, std::ostream& err) {
  std::vector<records::ElementRecord> catalogue;
  if (o.elements && platform::findDosName(pc.files.workDir, "SATKEPN.DAT")) catalogue = data::readCatalogueEntries(pc);
  const std::vector<RunSatellite> all = runSatellites(o.elements, pc, err);
  if (std::none_of(all.begin(), all.end(), [](const RunSatellite& s) { return s.full.has_value(); }))
    throw CommandFailure("SGP4 needs the full element sets: NASADATA.ORB is not in this folder (give --elements FILE)");
  std::vector<Pair> out;
  for (std::size_t i : selectSatellites(namesOf(all), o.sats)) {
    const RunSatellite& s = all[i];
    if (!s.full) {
      err << trimmed(s.record.name) << ": no element set of its epoch and elements in NASADATA.ORB (skipped)\n";
      continue;
    }
    Pair p{*s.full, s.record};
    if (o.elements) {
      for (const records::ElementRecord& e : catalogue)
        if (trimmed(e.name) == trimmed(p.record.name)) p.record.beaconFreq = e.beaconFreq;
    } else {
      p.set.name = trimmed(s.record.name);  // as the catalogue lists it
    }
    out.push_back(p);
  }
  return out;
}

void writeText(std::ostream& out, const std::vector<AccuracyFigures>& rows, const std::string& heading) {
  out << heading << "\n\n";
  std::size_t w = 9;
  for (const AccuracyFigures& f : rows) w = std::max(w, f.name.size());
  auto pad = [](std::string s, std::size_t n, bool right) {
    if (s.size() >= n) return s;
    return right ? std::string(n - s.size(), ' ') + s : s + std::string(n - s.size(), ' ');
  };
  out << pad("SATELLITE", w, false) << "  PASSES  UNMATCHED  POINTING DEG   AOS S   LOS S  BEACON MHZ  DOPPLER HZ\n";
  for (const AccuracyFigures& f : rows) {
    out << pad(f.name, w, false) << "  " << pad(std::to_string(f.passes), 6, true) << "  "
        << pad(std::to_string(f.unmatched), 9, true) << "  " << pad(fixed(f.maxPointingDeg, 3), 12, true) << "  "
        << pad(fixed(f.maxAosS, 0), 6, true) << "  " << pad(fixed(f.maxLosS, 0), 6, true) << "  "
        << pad(fixed(f.beaconMHz, 3), 10, true) << "  " << pad(fixed(f.maxDopplerHz, 0), 10, true)
        << (f.note.empty() ? "" : "  " + f.note) << "\n";
  }
}

int runAccuracy(const AccuracyOptions& o, CommandIo& io) {
  if (!(o.hours > 0) || o.hours > 24 * 31) throw UsageError("--hours must be more than 0 and at most 744 (31 days)");
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  pc.files.readOnly = true;  // SATKEPN.DAT and SATBODN.DAT are only read
  const std::int64_t start =
      o.start ? parseInstant(*o.start, false, "--start").unixSeconds : platform::unixSecondsNow();
  AccuracySpan span;
  span.startUnix = start;
  span.endUnix = start + static_cast<std::int64_t>(std::llround(o.hours * 3600));
  const int year = platform::civilFromUnixMs(start * 1000).year;
  const engine::SiderealTable table = siderealTableFor(year);
  const records::GroundStation station = stationFrom(pc, o.station);
  std::vector<AccuracyFigures> rows;
  for (const Pair& p : pairsFrom(pc, o, io.err)) {
    if (!onSpanScale({p.set.name, p.record}, year, io.err)) continue;
    rows.push_back(compareEngines(p.set, p.record, station, table, span));
  }
  if (rows.empty()) throw CommandFailure("no element set is from " + std::to_string(year) + " or the year before");
  if (o.format == Format::Text) {
    std::ostringstream heading;
    heading
        << "The catalogue's engine against SGP4, " << formatInstant(span.startUnix, false) << " for "
        << fixed(o.hours, 1) << " h, station " << fixed(station.latitude, 3) << " N "
        << fixed(eastLongitudeOf(station.westLongitude), 3) << " E\n"
        << "largest differences while SGP4 has the satellite above the horizon (every " << span.sampleStepS
        << " s);\nDoppler at the beacon (145.9 MHz without one), the old engine's over its report's one-minute step";
    writeText(io.out, rows, heading.str());
  } else if (o.format == Format::Csv) {
    io.out << "satellite,passes,unmatched,max_pointing_deg,max_aos_s,max_los_s,beacon_mhz,max_doppler_hz,note\n";
    for (const AccuracyFigures& f : rows) {
      std::string name = f.name, note = f.note;
      auto quoted = [](const std::string& s) {
        if (s.find_first_of(",\"\n") == std::string::npos) return s;
        std::string q = "\"";
        for (char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
      };
      io.out << quoted(name) << "," << f.passes << "," << f.unmatched << "," << fixed(f.maxPointingDeg, 4) << ","
             << fixed(f.maxAosS, 0) << "," << fixed(f.maxLosS, 0) << "," << fixed(f.beaconMHz, 3) << ","
             << fixed(f.maxDopplerHz, 1) << "," << quoted(note) << "\n";
    }
  } else {
    nlohmann::ordered_json doc;
    doc["start"] = formatInstant(span.startUnix, false);
    doc["hours"] = o.hours;
    // 4 decimals of a degree, as the pass list gives the station.
    doc["station"] = {{"latitude_deg", std::round(static_cast<double>(station.latitude) * 1e4) / 1e4},
                      {"longitude_deg", std::round(eastLongitudeOf(station.westLongitude) * 1e4) / 1e4},
                      {"height_m", station.height}};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AccuracyFigures& f : rows)
      list.push_back({{"satellite", f.name},
                      {"passes", f.passes},
                      {"unmatched", f.unmatched},
                      {"max_pointing_deg", f.maxPointingDeg},
                      {"max_aos_s", f.maxAosS},
                      {"max_los_s", f.maxLosS},
                      {"beacon_mhz", f.beaconMHz},
                      {"max_doppler_hz", f.maxDopplerHz},
                      {"note", f.note}});
    doc["satellites"] = list;
    io.out << doc.dump(2) << "\n";
  }
  return kDone;
}

}  // namespace

void addAccuracyCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<AccuracyOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "accuracy",
      "For each satellite, how far the interactive program's engine is from SGP4 over the span: the\n"
      "largest pointing difference while above the horizon, the largest AOS and LOS differences, the\n"
      "largest Doppler difference at its beacon (145.9 MHz without one).");
  cmd->add_option("--elements", o->elements,
                  "The full element sets from FILE in any form getbul reads; default the catalogue\n"
                  "SATKEPN.DAT with its sets from NASADATA.ORB");
  cmd->add_option("--hours", o->hours, "Length of the span in hours (default 24)");
  cmd->add_option("--start", o->start, "Start of the span, ISO 8601 (2018-01-21T00:00:00Z); default now");
  cmd->add_option("--station", o->station,
                  std::string(kStationForms) + "\ninstead of SATBODN.DAT: " + std::string(kStationHelp));
  cmd->add_option("--sat", o->sats, std::string(kSatHelp) + ";\nrepeatable");
  cmd->add_option_function<std::string>(
         "--format",
         [o](const std::string& f) {
           o->format = f == "csv" ? Format::Csv : f == "json" ? Format::Json : Format::Text;
         },
         "text (a table, default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runAccuracy(*o, io); }; });
}

}  // namespace cli
