// SPDX-License-Identifier: GPL-3.0-or-later
// How many times the pass finder asks its engine for a position per
// satellite-week, on both engines, for a few orbits over the sample's
// station (48.14 N 11.58 E) from 21 January 2018: the cost of the search
// apart from the engine's own speed. Prints a table; fails nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "elements/element_set.h"
#include "elements/readers.h"
#include "engine/timebase.h"
#include "passes/pass_finder.h"
#include "platform/clock.h"

namespace {

elements::ElementSet setOf(const std::string& name, double incl, double ecc, double n, double bstar) {
  elements::ElementSet e;
  e.name = name;
  e.catalogueNumber = 90000;
  e.epochYear = 2018;
  e.epochDay = 20.5;
  e.inclination = incl;
  e.raan = 40;
  e.eccentricity = ecc;
  e.argPerigee = 270;
  e.meanAnomaly = 10;
  e.meanMotion = n;
  e.bstar = bstar;
  return e;
}

}  // namespace

int main() {
  records::GroundStation station;
  station.latitude = 48.14f;
  station.westLongitude = 348.42f;
  station.height = 520;
  platform::CivilTime t;
  t.year = 2018, t.month = 1, t.day = 21;
  const std::int64_t start = platform::unixMsFromCivil(t) / 1000;
  const passes::Span week{start, start + 7 * 86400};
  const std::vector<elements::ElementSet> sets = {
      setOf("ISS (400 km, 51.6 deg)", 51.64, 0.0004, 15.54, 0.3e-4),
      setOf("NOAA 19 (850 km, sun-synchronous)", 99.14, 0.0014, 14.12, 0.8e-4),
      setOf("low orbit (550 km, 97.5 deg)", 97.5, 0.001, 15.05, 0.5e-4),
      setOf("Molniya", 63.4, 0.72, 2.0056, 0.1e-3),
      setOf("geostationary", 0.05, 0.0002, 1.00273, 0),
  };
  engine::SiderealTable table;
  engine::checkSiderealYears(table, 18);
  std::printf("| orbit | SGP4 lookups per satellite-week | Kepler lookups | passes (SGP4) |\n|---|---|---|---|\n");
  for (const elements::ElementSet& set : sets) {
    std::size_t sgp4 = 0, kepler = 0;
    passes::SatellitePasses found = passes::findPasses(passes::sgp4Source(set, station), week, 0, &sgp4);
    records::ElementRecord r = elements::toCatalogueRecord(set);
    passes::findPasses(passes::keplerSource(r, engine::siderealBaseFor(table, r.epochYear, 0), station, set.name), week,
                       0, &kepler);
    std::printf("| %s | %zu | %zu | %zu |\n", set.name.c_str(), sgp4, kepler, found.passes.size());
  }
  return 0;
}
