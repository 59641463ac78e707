// SPDX-License-Identifier: GPL-3.0-or-later
// Element sets and ground stations for the fixtures, every field given.
#pragma once
#include <filesystem>
#include <string>

#include "elements/element_set.h"
#include "records/element_record.h"
#include "records/station.h"

namespace test_support {

// The fields in the order of the record: angles in degrees, the epoch day
// with its fraction, the mean motion in revolutions a day, the beacon in MHz.
records::ElementRecord elementSet(const std::string& name, float epochYear, double epochDay, float inclination,
                                  float raan, float eccentricity, float argPerigee, float meanAnomaly,
                                  double meanMotion, float epochOrbit, float beaconFreq);

// A full element set (SGP4's) with the fields a test chooses, the others
// zero: the epoch year in four digits, the epoch day with its fraction,
// angles in degrees, the mean motion in revolutions a day, B* in 1 / Earth
// radii.
elements::ElementSet fullElementSet(const std::string& name, long catalogueNumber, int epochYear, double epochDay,
                                    double inclination, double raan, double eccentricity, double argPerigee,
                                    double meanAnomaly, double meanMotion, double bstar);

// Writes `set` to `path` as a three-line element file (the name, then the
// two lines of formatTleLines).
void writeThreeLineFile(const std::filesystem::path& path, const elements::ElementSet& set);

// A station with its label formed as the file's reader forms it.
records::GroundStation groundStation(const std::string& callSign, const std::string& location, double height_m,
                                     float westLongitude, float latitude);

// Element sets of the kinds the prediction reports must cope with (epoch 1990).
records::ElementRecord lowOrbit();          // a polar 800 km orbit, 14.3 revolutions a day
records::ElementRecord highEccentricity();  // a Molniya-like orbit, e = 0.69
records::ElementRecord equatorial();        // low and over the equator: never up from 48 N

// Bytes of a record as a string, for comparing and writing files.
template <typename Bytes>
std::string text(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace test_support
