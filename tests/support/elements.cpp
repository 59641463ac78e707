// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/elements.h"

#include <fstream>

#include "elements/readers.h"

namespace test_support {

records::ElementRecord elementSet(const std::string& name, float epochYear, double epochDay, float inclination,
                                  float raan, float eccentricity, float argPerigee, float meanAnomaly,
                                  double meanMotion, float epochOrbit, float beaconFreq) {
  records::ElementRecord e;
  e.name = name;
  e.epochYear = epochYear;
  e.epochDay = epochDay;
  e.inclination = inclination;
  e.raan = raan;
  e.eccentricity = eccentricity;
  e.argPerigee = argPerigee;
  e.meanAnomaly = meanAnomaly;
  e.meanMotion = meanMotion;
  e.epochOrbit = epochOrbit;
  e.beaconFreq = beaconFreq;
  return e;
}

elements::ElementSet fullElementSet(const std::string& name, long catalogueNumber, int epochYear, double epochDay,
                                    double inclination, double raan, double eccentricity, double argPerigee,
                                    double meanAnomaly, double meanMotion, double bstar) {
  elements::ElementSet set;
  set.name = name;
  set.catalogueNumber = catalogueNumber;
  set.epochYear = epochYear;
  set.epochDay = epochDay;
  set.inclination = inclination;
  set.raan = raan;
  set.eccentricity = eccentricity;
  set.argPerigee = argPerigee;
  set.meanAnomaly = meanAnomaly;
  set.meanMotion = meanMotion;
  set.bstar = bstar;
  return set;
}

void writeThreeLineFile(const std::filesystem::path& path, const elements::ElementSet& set) {
  auto lines = elements::formatTleLines(set);
  std::ofstream(path) << set.name << "\n" << lines[0] << "\n" << lines[1] << "\n";
}

records::GroundStation groundStation(const std::string& callSign, const std::string& location, double height_m,
                                     float westLongitude, float latitude) {
  records::GroundStation s;
  s.callSign = callSign;
  s.location = location;
  s.label = records::stationLabel(callSign, location);
  s.height = height_m;
  s.westLongitude = westLongitude;
  s.latitude = latitude;
  return s;
}

records::ElementRecord lowOrbit() {
  return elementSet("UO-14", 90, 103.45678912, 98.6612f, 178.2345f, 0.0011f, 210.3456f, 149.6543f, 14.29257461, 1234,
                    435.07f);
}

records::ElementRecord highEccentricity() {
  return elementSet("AO-13", 90, 101.87654321, 57.1234f, 300.5678f, 0.6905f, 205.4321f, 12.3456f, 2.09701234, 1490,
                    145.812f);
}

records::ElementRecord equatorial() {
  return elementSet("EQUATOR-1", 90, 100.5, 0.5f, 10.0f, 0.001f, 20.0f, 30.0f, 14.0, 100, 145.9f);
}

}  // namespace test_support
