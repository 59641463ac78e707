#include "cli/sgp4_engine.h"

#include "basic/text.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/sources.h"
#include "elements/readers.h"
#include "engine/timebase.h"

namespace cli {

void addEngineOption(CLI::App& cmd, Engine& engine) {
  cmd.add_option_function<std::string>(
         "--engine", [&engine](const std::string& e) { engine = e == "sgp4" ? Engine::Sgp4 : Engine::Kepler; },
         "kepler (the interactive program's model, default) or sgp4 (SGP4/SDP4 on the full element\n"
         "sets of --elements, which it needs)")
      ->check(CLI::IsMember({"kepler", "sgp4"}));
}

std::vector<elements::ElementSet> fullSetsFrom(const std::optional<std::string>& elementsFile,
                                               const std::vector<std::string>& names, std::ostream& err) {
  if (!elementsFile) throw UsageError("--engine sgp4 needs --elements FILE: SATKEPN.DAT has no drag term for SGP4");
  elements::ReadResult read;
  try {
    read = elements::readElementFile(*elementsFile);
  } catch (const std::exception& e) {
    throw CommandFailure(e.what());
  }
  for (const elements::ReadProblem& p : read.problems)
    err << *elementsFile << (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) << ": " << p.why
        << " (entry skipped)\n";
  if (read.sets.empty()) throw CommandFailure("no element set in " + *elementsFile);
  if (names.empty()) return read.sets;
  std::vector<elements::ElementSet> chosen;
  for (const std::string& wanted : names) {
    const elements::ElementSet* hit = nullptr;
    for (const elements::ElementSet& s : read.sets)
      if (basic::upperCase(s.name) == basic::upperCase(wanted) ||
          basic::upperCase(elements::toCatalogueRecord(s).name) == basic::upperCase(wanted)) {
        hit = &s;
        break;
      }
    if (!hit) throw UsageError("--sat " + wanted + ": no such satellite in the element sets");
    chosen.push_back(*hit);
  }
  return chosen;
}

namespace {

void sayRefused(const passes::LookSource& s, std::ostream& err) {
  if (s.refused != passes::PositionError::none)
    err << s.name << ": " << s.engineLabel << " refuses the element set: " << passes::describe(s.refused) << "\n";
}

std::vector<passes::LookSource> keplerSources(const SourceOptions& o, platform::Pc& pc,
                                              const records::GroundStation& station, std::ostream& err) {
  const engine::SiderealTable table = siderealTableFor(o.spanYear);
  std::vector<passes::LookSource> out;
  if (o.elements) {
    // Each set as elconv would store it, keeping its whole name and number.
    elements::ReadResult read;
    try {
      read = elements::readElementFile(*o.elements);
    } catch (const std::exception& e) {
      throw CommandFailure(e.what());
    }
    for (const elements::ReadProblem& p : read.problems)
      err << *o.elements << (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) << ": " << p.why
          << " (entry skipped)\n";
    if (read.sets.empty()) throw CommandFailure("no element set in " + *o.elements);
    std::vector<Satellite> all;
    for (const elements::ElementSet& set : read.sets) all.push_back({set.name, elements::toCatalogueRecord(set)});
    std::vector<Satellite> chosen = selectByName(all, o.names);
    for (const Satellite& s : chosen) {
      if (!onSpanScale(s, o.spanYear, err)) continue;
      long number = 0;
      for (const elements::ElementSet& set : read.sets)
        if (set.name == s.name) number = set.catalogueNumber;
      float base = engine::siderealBaseFor(table, s.elements.epochYear, 0);
      out.push_back(passes::keplerSource(s.elements, base, station, s.name, number));
      sayRefused(out.back(), err);
    }
    return out;
  }
  for (const Satellite& s : selectByName(satellitesFrom(pc, o.elements, err), o.names)) {
    if (!onSpanScale(s, o.spanYear, err)) continue;
    float base = engine::siderealBaseFor(table, s.elements.epochYear, 0);
    out.push_back(passes::keplerSource(s.elements, base, station, s.name));
    sayRefused(out.back(), err);
  }
  return out;
}

}  // namespace

std::vector<passes::LookSource> lookSourcesFor(const SourceOptions& o, platform::Pc& pc,
                                               const records::GroundStation& station, std::ostream& err) {
  if (o.engine == Engine::Kepler) return keplerSources(o, pc, station, err);
  std::vector<passes::LookSource> out;
  for (const elements::ElementSet& set : fullSetsFrom(o.elements, o.names, err)) {
    out.push_back(passes::sgp4Source(set, station));
    sayRefused(out.back(), err);
  }
  return out;
}

std::string noPositionLine(const std::string& name, std::int64_t fromUnix, passes::PositionError why, bool local) {
  return name + ": no position from " + formatInstant(fromUnix, local) + ": " + passes::describe(why);
}

}  // namespace cli
