#include "cli/sources.h"

#include <algorithm>

#include "basic/text.h"
#include "basic/year.h"
#include "cli/command.h"
#include "cli/options.h"
#include "data/catalogue.h"
#include "data/station_file.h"
#include "elements/readers.h"
#include "platform/files.h"

namespace cli {

records::GroundStation stationFrom(platform::Pc& pc, const std::optional<std::string>& option) {
  if (option) return parseStation(*option);
  if (!platform::findDosName(pc.files.workDir, "SATBODN.DAT"))
    throw CommandFailure("no station: SATBODN.DAT is not in this folder (give --station LAT,LON,HEIGHT_M)");
  return data::loadStation(pc);
}

std::vector<Satellite> satellitesFrom(platform::Pc& pc, const std::optional<std::string>& elementsFile,
                                      std::ostream& err) {
  std::vector<Satellite> out;
  if (elementsFile) {
    elements::ReadResult read;
    try {
      read = elements::readElementFile(*elementsFile);
    } catch (const std::exception& e) {
      throw CommandFailure(e.what());
    }
    for (const elements::ReadProblem& p : read.problems)
      err << *elementsFile << (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) << ": " << p.why
          << " (entry skipped)\n";
    for (const elements::ElementSet& set : read.sets)
      out.push_back({set.name, elements::toCatalogueRecord(set), set.catalogueNumber});
    if (out.empty()) throw CommandFailure("no element set in " + *elementsFile);
    return out;
  }
  if (!platform::findDosName(pc.files.workDir, "SATKEPN.DAT"))
    throw CommandFailure("no satellites: SATKEPN.DAT is not in this folder (give --elements FILE)");
  for (records::ElementRecord& e : data::readCatalogueEntries(pc)) out.push_back({e.name, e});
  if (out.empty()) throw CommandFailure("no satellite in the element file SATKEPN.DAT");
  return out;
}

std::vector<Satellite> selectByName(const std::vector<Satellite>& all, const std::vector<std::string>& names) {
  if (names.empty()) return all;
  std::vector<Satellite> chosen;
  for (const std::string& wanted : names) {
    auto hit = std::find_if(all.begin(), all.end(), [&](const Satellite& s) {
      return basic::upperCase(s.name) == basic::upperCase(wanted) ||
             basic::upperCase(s.elements.name) == basic::upperCase(wanted);
    });
    if (hit == all.end()) throw UsageError("--sat " + wanted + ": no such satellite in the element sets");
    chosen.push_back(*hit);
  }
  return chosen;
}

engine::SiderealTable siderealTableFor(int fourDigitYear) {
  engine::SiderealTable table;
  bool inRange = fourDigitYear >= 1958 && fourDigitYear <= 2056;
  if (!inRange || !engine::checkSiderealYears(table, basic::twoDigitYear(static_cast<float>(fourDigitYear))))
    throw UsageError("the span starts in " + std::to_string(fourDigitYear) +
                     ": the sidereal table holds the years 1990 to 2056");
  return table;
}

bool onSpanScale(const Satellite& s, int fourDigitYear, std::ostream& err) {
  int epoch = basic::fullYear(s.elements.epochYear);
  if (epoch == fourDigitYear || epoch == fourDigitYear - 1) return true;
  err << "elements of " << s.name << " are from " << epoch << ": "
      << (epoch < fourDigitYear ? "too old for " : "newer than ") << fourDigitYear << "\n";
  return false;
}

}  // namespace cli
