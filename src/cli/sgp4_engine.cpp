#include "cli/sgp4_engine.h"

#include "basic/text.h"
#include "cli/command.h"
#include "cli/options.h"
#include "elements/readers.h"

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

sgp4::Observer sgp4ObserverOf(const records::GroundStation& station) {
  return sgp4::observerAt({station.latitude, eastLongitudeOf(station.westLongitude), station.height / 1000.0});
}

std::string describe(sgp4::Error error) {
  std::string what;
  switch (error) {
    case sgp4::Error::none: what = "no error"; break;
    case sgp4::Error::meanEccentricity: what = "mean eccentricity out of range"; break;
    case sgp4::Error::meanMotion: what = "mean motion below zero"; break;
    case sgp4::Error::perturbedEccentricity: what = "perturbed eccentricity out of range"; break;
    case sgp4::Error::semiLatusRectum: what = "semi-latus rectum below zero"; break;
    case sgp4::Error::decayed: what = "the satellite has decayed"; break;
  }
  return what + " (error " + std::to_string(static_cast<int>(error)) + ")";
}

passes::SatellitePasses sgp4PassesOf(const elements::ElementSet& set, const sgp4::Observer& observer,
                                     const passes::Span& span, float minElevation, std::ostream& err) {
  passes::SatellitePasses out;
  sgp4::Satellite sat = sgp4::initialise(set);
  if (sat.error != sgp4::Error::none) {
    err << set.name << ": SGP4 refuses the element set: " << describe(sat.error) << "\n";
    return out;
  }
  sgp4::PassSearch found = sgp4::findPasses(sat, observer, span.startUnix, span.endUnix, minElevation);
  if (found.error != sgp4::Error::none)
    err << set.name << ": SGP4 stops at " << formatInstant(found.errorUnix, false) << ": " << describe(found.error)
        << "\n";
  for (const sgp4::Pass& p : found.passes) {
    passes::Pass q;
    q.aosUnix = p.aosUnix;
    q.tcaUnix = p.tcaUnix;
    q.losUnix = p.losUnix;
    q.aosAzimuth = static_cast<float>(p.aosAzimuthDeg);
    q.tcaAzimuth = static_cast<float>(p.tcaAzimuthDeg);
    q.losAzimuth = static_cast<float>(p.losAzimuthDeg);
    q.maxElevation = static_cast<float>(p.maxElevationDeg);
    q.inProgressAtStart = p.inProgressAtStart;
    q.inProgressAtEnd = p.inProgressAtEnd;
    out.passes.push_back(q);
  }
  if (out.passes.empty())
    out.visibility = passes::Visibility::NeverRises;
  else if (out.passes.size() == 1 && out.passes[0].inProgressAtStart && out.passes[0].inProgressAtEnd)
    out.visibility = passes::Visibility::NeverSets;
  else
    out.visibility = passes::Visibility::Passes;
  return out;
}

}  // namespace cli
