// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the engine's look angles for one element set and station at the
// day numbers read from standard input, one per line, for comparison with
// other orbit models (tools/accuracy/compare_sgp4.py drives it).
//
// Usage: engine_lookangles LAT WEST_LON HEIGHT_M EPOCH_YEAR EPOCH_DAY INCL RAAN
//                          ECC ARG_PERIGEE MEAN_ANOMALY MEAN_MOTION EPOCH_ORBIT
//   angles in degrees, two-digit epoch year, mean motion in rev/day.
// Input: day numbers on the epoch year's scale. Output per line:
//   T azimuth elevation range_km height_km latitude west_longitude
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/orbit.h"
#include "engine/timebase.h"

namespace {

bool parse(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kArguments = 12;
  double v[kArguments];
  if (argc != kArguments + 1) {
    std::fprintf(stderr,
                 "usage: %s LAT WEST_LON HEIGHT_M EPOCH_YEAR EPOCH_DAY INCL RAAN ECC "
                 "ARG_PERIGEE MEAN_ANOMALY MEAN_MOTION EPOCH_ORBIT < day-numbers\n",
                 argv[0]);
    return 2;
  }
  for (int i = 0; i < kArguments; ++i) {
    if (!parse(argv[i + 1], v[i])) {
      std::fprintf(stderr, "%s: not a number: %s\n", argv[0], argv[i + 1]);
      return 2;
    }
  }
  records::GroundStation station;
  station.latitude = static_cast<float>(v[0]);
  station.westLongitude = static_cast<float>(v[1]);
  station.height = static_cast<float>(v[2]);
  records::ElementRecord e;
  e.epochYear = static_cast<float>(v[3]);
  e.epochDay = v[4];
  e.inclination = static_cast<float>(v[5]);
  e.raan = static_cast<float>(v[6]);
  e.eccentricity = static_cast<float>(v[7]);
  e.argPerigee = static_cast<float>(v[8]);
  e.meanAnomaly = static_cast<float>(v[9]);
  e.meanMotion = v[10];
  e.epochOrbit = static_cast<float>(v[11]);

  engine::EngineConstants c;
  engine::SiderealTable table;
  engine::checkSiderealYears(table, e.epochYear);
  float base = engine::siderealBaseFor(table, e.epochYear, 0);
  engine::ObserverSite observer = engine::setUpObserver(c, station);
  engine::ElementTerms terms = engine::elementTermsOf(c, e);

  std::string line;
  while (std::getline(std::cin, line)) {
    double T = 0;
    if (!parse(line.c_str(), T)) continue;
    engine::OrbitState s = engine::orbitAt(terms, e, T);
    engine::TrackPoint p = engine::trackPointAt(c, e, s, T, base, observer);
    std::printf("%.9f %.6f %.6f %.4f %.4f %.6f %.6f\n", T, p.azimuth, p.elevation, p.range, p.height, p.latitude,
                p.longitude);
  }
  return 0;
}
