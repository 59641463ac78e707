// SPDX-License-Identifier: GPL-3.0-or-later
// Look angles of the SGP4 library for the accuracy comparisons: reads an
// element file in any form the element-set readers take, then one request
// per line on standard input, "SET MINUTES" (set index from 0, minutes
// since that set's epoch), and answers each with one line
// "AZIMUTH ELEVATION RANGE RANGE_RATE" (degrees, km, km/s) or "error CODE".
// Usage: sgp4_lookangles ELEMENT_FILE LATITUDE EAST_LONGITUDE HEIGHT_KM
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "elements/readers.h"
#include "sgp4/look_angles.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: sgp4_lookangles ELEMENT_FILE LATITUDE EAST_LONGITUDE HEIGHT_KM\n");
    return 2;
  }
  elements::ReadOptions options;
  options.checkChecksums = false;
  elements::ReadResult read = elements::readElementFile(argv[1], options);
  std::vector<sgp4::Satellite> satellites;
  for (const auto& set : read.sets) satellites.push_back(sgp4::initialise(set));
  sgp4::Observer observer = sgp4::observerAt({std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4])});
  size_t index;
  double minutes;
  while (std::cin >> index >> minutes) {
    if (index >= satellites.size()) {
      std::printf("error no-such-set\n");
      continue;
    }
    sgp4::Sighting s = sgp4::sightingAt(satellites[index], observer, minutes);
    if (s.state.error != sgp4::Error::none)
      std::printf("error %d\n", static_cast<int>(s.state.error));
    else
      std::printf("%.9f %.9f %.9f %.12f\n", s.look.azimuthDeg, s.look.elevationDeg, s.look.rangeKm,
                  s.look.rangeRateKmPerS);
  }
  return 0;
}
