// SPDX-License-Identifier: GPL-3.0-or-later
// vellor transmitters: the transmitters of the folder's satellites, as
// transmitters.json keeps them from SatNOGS DB, with the beacon typed in
// catalogue maintenance where there is one.
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "cli/folder_sets.h"
#include "cli/options.h"
#include "cli/passes_report.h"
#include "cli/transmitter_list.h"
#include "platform/files.h"

namespace cli {

namespace {

struct TransmittersOptions {
  std::vector<std::string> sats;
  OutputFormat format = OutputFormat::Text;
};

// One row: a satellite's transmitter (an empty one: the satellite has none).
struct Row {
  std::string satellite;
  long catalogueNumber = 0;
  elements::Transmitter t;
};

// The catalogue's beacon as a row of its own: typed in catalogue
// maintenance, it is the satellite's beacon (`vellor track` takes it
// before SatNOGS DB's transmitters without an uplink).
elements::Transmitter catalogueBeacon(double mhz, long catalogueNumber) {
  elements::Transmitter t;
  t.description = "the catalogue's beacon";
  t.type = "Transmitter";
  t.alive = true;
  t.downlinkLowHz = t.downlinkHighHz = std::round(mhz * 1e6);
  t.catalogueNumber = catalogueNumber;
  return t;
}

std::string hzText(const std::optional<double>& f) { return f ? std::to_string(std::llround(*f)) : std::string(); }

// "145.800000" or "145.950000-145.970000" (MHz), "-" when none.
std::string bandText(const std::optional<double>& low, const std::optional<double>& high) {
  if (!low) return "-";
  char text[64];
  if (high && *high > *low)
    std::snprintf(text, sizeof text, "%.6f-%.6f", *low / 1e6, *high / 1e6);
  else
    std::snprintf(text, sizeof text, "%.6f", *low / 1e6);
  return text;
}

std::string csvQuoted(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// "ISS (ZARYA)  25544", then a line per transmitter; "  none" for a satellite without one.
void writeText(std::ostream& out, const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (i == 0 || r.satellite != rows[i - 1].satellite)
      out << (i == 0 ? "" : "\n") << r.satellite << "  " << r.catalogueNumber << "\n";
    if (!r.t.downlinkLowHz && !r.t.uplinkLowHz && r.t.description.empty()) {
      out << "  none\n";
      continue;
    }
    char text[512];
    std::snprintf(text, sizeof text, "  %-32s %-6s down %-23s up %-23s%s%s\n", r.t.description.c_str(),
                  r.t.mode.empty() ? "-" : r.t.mode.c_str(), bandText(r.t.downlinkLowHz, r.t.downlinkHighHz).c_str(),
                  bandText(r.t.uplinkLowHz, r.t.uplinkHighHz).c_str(), r.t.invert ? "  inverting" : "",
                  r.t.alive ? "" : "  not alive");
    std::string line = text;
    line.erase(line.find_last_not_of(" \n") + 1);
    out << line << "\n";
  }
}

void writeCsv(std::ostream& out, const std::vector<Row>& rows) {
  out << "satellite,catalogue_number,uuid,description,type,mode,alive,downlink_low_hz,downlink_high_hz,"
         "uplink_low_hz,uplink_high_hz,invert\n";
  for (const Row& r : rows)
    if (r.t.downlinkLowHz || r.t.uplinkLowHz || !r.t.description.empty())
      out << csvQuoted(r.satellite) << "," << r.catalogueNumber << "," << csvQuoted(r.t.uuid) << ","
          << csvQuoted(r.t.description) << "," << csvQuoted(r.t.type) << "," << csvQuoted(r.t.mode) << ","
          << (r.t.alive ? "true" : "false") << "," << hzText(r.t.downlinkLowHz) << "," << hzText(r.t.downlinkHighHz)
          << "," << hzText(r.t.uplinkLowHz) << "," << hzText(r.t.uplinkHighHz) << "," << (r.t.invert ? "true" : "false")
          << "\n";
}

using Json = nlohmann::ordered_json;  // the keys in the order documented

Json hzJson(const std::optional<double>& f) { return f ? Json(std::llround(*f)) : Json(nullptr); }

void writeJson(std::ostream& out, const std::vector<Row>& rows) {
  Json all = Json::array();
  for (const Row& r : rows) {
    if (!r.t.downlinkLowHz && !r.t.uplinkLowHz && r.t.description.empty()) continue;
    all.push_back({{"satellite", r.satellite},
                   {"catalogue_number", r.catalogueNumber},
                   {"uuid", r.t.uuid.empty() ? Json(nullptr) : Json(r.t.uuid)},
                   {"description", r.t.description},
                   {"type", r.t.type},
                   {"mode", r.t.mode.empty() ? Json(nullptr) : Json(r.t.mode)},
                   {"alive", r.t.alive},
                   {"downlink_low_hz", hzJson(r.t.downlinkLowHz)},
                   {"downlink_high_hz", hzJson(r.t.downlinkHighHz)},
                   {"uplink_low_hz", hzJson(r.t.uplinkLowHz)},
                   {"uplink_high_hz", hzJson(r.t.uplinkHighHz)},
                   {"invert", r.t.invert}});
  }
  out << all.dump(2) << "\n";
}

int runTransmitters(const TransmittersOptions& o, CommandIo& io) {
  platform::Pc pc;
  pc.files = platform::dosFilesFromEnvironment();
  pc.files.readOnly = true;
  const DataFolder folder = readDataFolder(pc, io.err);
  if (folder.satellites.empty()) throw CommandFailure("no satellites: SATKEPN.DAT is missing or empty");
  std::vector<SatelliteNames> names;
  for (const FolderSatellite& s : folder.satellites) names.push_back(s.names);
  const std::vector<elements::Transmitter> all = folderTransmitters(pc, io.err);
  std::vector<Row> rows;
  for (std::size_t i : selectSatellites(names, o.sats)) {
    const FolderSatellite& s = folder.satellites[i];
    const long number = s.names.catalogueNumber;
    const std::string shown = shownName(s.names);
    if (s.record.beaconFreq > 0) rows.push_back({shown, number, catalogueBeacon(s.record.beaconFreq, number)});
    const std::size_t before = rows.size();
    for (const elements::Transmitter& t : transmittersOf(all, number)) rows.push_back({shown, number, t});
    if (rows.size() == before) rows.push_back({shown, number, {}});  // said as "none" in the text
  }
  switch (o.format) {
    case OutputFormat::Text: writeText(io.out, rows); break;
    case OutputFormat::Csv: writeCsv(io.out, rows); break;
    case OutputFormat::Json: writeJson(io.out, rows); break;
  }
  return kDone;
}

}  // namespace

void addTransmittersCommand(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<TransmittersOptions>();
  CLI::App* cmd = vellor.add_subcommand(
      "transmitters",
      "The transmitters of the satellites of SATKEPN.DAT as transmitters.json of the data folder keeps\n"
      "them from SatNOGS DB (getbul writes it), per satellite: description, mode, downlink, uplink,\n"
      "inverting, alive; first the beacon typed in catalogue maintenance, where there is one.");
  cmd->add_option("--sat", o->sats, std::string(kSatHelp) + "; repeatable");
  cmd->add_option_function<std::string>(
         "--format",
         [o](const std::string& f) {
           o->format = f == "csv" ? OutputFormat::Csv : f == "json" ? OutputFormat::Json : OutputFormat::Text;
         },
         "text (default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  cmd->callback([o, &action] { action = [o](CommandIo& io) { return runTransmitters(*o, io); }; });
}

}  // namespace cli
