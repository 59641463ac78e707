// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sgp4_engine.h"

#include <algorithm>

#include "cli/command.h"
#include "cli/folder_sets.h"
#include "cli/options.h"
#include "cli/sources.h"
#include "elements/readers.h"
#include "engine/timebase.h"
#include "platform/files.h"

namespace cli {

void addEngineOption(CLI::App& cmd, std::optional<Engine>& engine, const std::string& defaults) {
  cmd.add_option_function<std::string>(
         "--engine", [&engine](const std::string& e) { engine = e == "sgp4" ? Engine::Sgp4 : Engine::Kepler; },
         "sgp4 (SGP4/SDP4 on the full element sets: --elements, or NASADATA.ORB of the data folder)\n"
         "or kepler (the interactive program's 1990 model on SATKEPN.DAT).\n" +
             defaults)
      ->check(CLI::IsMember({"kepler", "sgp4"}));
}

namespace {

std::vector<elements::ElementSet> setsOf(const std::string& file, std::ostream& err) {
  elements::ReadResult read;
  try {
    read = elements::readElementFile(file);
  } catch (const std::exception& e) {
    throw CommandFailure(e.what());
  }
  for (const elements::ReadProblem& p : read.problems)
    err << file << (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) << ": " << p.why << " (entry skipped)\n";
  if (read.sets.empty()) throw CommandFailure("no element set in " + file);
  return std::move(read.sets);
}

void sayRefused(const passes::LookSource& s, std::ostream& err) {
  if (s.refused != passes::PositionError::none)
    err << s.name << ": " << s.engineLabel << " refuses the element set: " << passes::describe(s.refused) << "\n";
}

}  // namespace

passes::LookSource lookSourceOf(Engine engine, const RunSatellite& s, const records::GroundStation& station,
                                const engine::SiderealTable* table) {
  passes::LookSource source =
      engine == Engine::Sgp4 ? passes::sgp4Source(*s.full, station)
                             : passes::keplerSource(s.record, engine::siderealBaseFor(*table, s.record.epochYear, 0),
                                                    station, s.shown, s.names.catalogueNumber);
  source.name = s.shown;
  source.catalogueNumber = static_cast<int>(s.names.catalogueNumber);
  source.beaconMHz = s.record.beaconFreq;  // typed in catalogue maintenance, on either engine
  return source;
}

std::vector<RunSatellite> runSatellites(const std::optional<std::string>& elementsFile, platform::Pc& pc,
                                        std::ostream& err) {
  std::vector<RunSatellite> out;
  const DataFolder folder = readDataFolder(pc, err);
  if (elementsFile) {
    // Each set is moved into its entry, so that a file of tens of thousands
    // of sets is held once.
    std::vector<elements::ElementSet> sets = setsOf(*elementsFile, err);
    out.reserve(sets.size());
    for (elements::ElementSet& set : sets) {
      records::ElementRecord record = elements::toCatalogueRecord(set);
      SatelliteNames names = namesOf(set, folder.names);
      std::string shown = set.name;
      out.push_back({std::move(record), std::move(set), std::move(names), std::move(shown)});
    }
    return out;
  }
  if (!platform::findDosName(pc.files.workDir, "SATKEPN.DAT"))
    throw CommandFailure("no satellites: SATKEPN.DAT is not in this folder (give --elements FILE)");
  out.reserve(folder.satellites.size());
  for (const FolderSatellite& f : folder.satellites) out.push_back({f.record, f.full, f.names, shownName(f.names)});
  if (out.empty()) throw CommandFailure("no satellite in the element file SATKEPN.DAT");
  return out;
}

std::vector<SatelliteNames> namesOf(const std::vector<RunSatellite>& all) {
  std::vector<SatelliteNames> names;
  for (const RunSatellite& s : all) names.push_back(s.names);
  return names;
}

Engine engineFor(std::optional<Engine> asked, const std::vector<RunSatellite>& all) {
  const bool anyFull = std::any_of(all.begin(), all.end(), [](const RunSatellite& s) { return s.full.has_value(); });
  if (asked == Engine::Sgp4 && !anyFull)
    throw UsageError(
        "--engine sgp4 needs the full element sets: NASADATA.ORB of this folder, as bulsel writes it, or "
        "--elements FILE (SATKEPN.DAT has no drag term for SGP4)");
  if (asked) return *asked;
  return anyFull ? Engine::Sgp4 : Engine::Kepler;
}

std::vector<passes::LookSource> lookSourcesFor(const SourceOptions& o, platform::Pc& pc,
                                               const records::GroundStation& station, std::ostream& err) {
  const std::vector<RunSatellite> all = runSatellites(o.elements, pc, err);
  const Engine engine = engineFor(o.engine, all);
  std::optional<engine::SiderealTable> table;
  if (engine == Engine::Kepler) table = siderealTableFor(o.spanYear);  // a span the table has no year for is refused
  const std::vector<std::size_t> selected = selectSatellites(namesOf(all), o.names);
  std::vector<passes::LookSource> out;
  out.reserve(selected.size());
  for (std::size_t i : selected) {
    const RunSatellite& s = all[i];
    Engine used = engine;
    if (engine == Engine::Sgp4 && !s.full) {
      if (o.engine) {
        err << s.shown << ": no full element set of its epoch and elements in NASADATA.ORB (skipped)\n";
        continue;
      }
      err << s.shown << ": no full element set of its epoch and elements in NASADATA.ORB: on the Kepler engine\n";
      used = Engine::Kepler;
    }
    if (used == Engine::Kepler) {
      if (!onSpanScale({s.shown, s.record}, o.spanYear, err)) continue;
      if (!table) table = siderealTableFor(o.spanYear);
    }
    out.push_back(lookSourceOf(used, s, station, table ? &*table : nullptr));
    sayRefused(out.back(), err);
  }
  return out;
}

std::string noPositionLine(const std::string& name, std::int64_t fromUnix, passes::PositionError why, bool local) {
  return name + ": no position from " + formatInstant(fromUnix, local) + ": " + passes::describe(why);
}

}  // namespace cli
