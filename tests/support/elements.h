// Element sets and ground stations for the fixtures, every field given.
#pragma once
#include <string>

#include "records/element_record.h"
#include "records/station.h"

namespace test_support {

// The fields in the order of the record: angles in degrees, the epoch day
// with its fraction, the mean motion in revolutions a day, the beacon in MHz.
records::ElementRecord elementSet(const std::string& name, float epochYear, double epochDay, float inclination,
                                  float raan, float eccentricity, float argPerigee, float meanAnomaly,
                                  double meanMotion, float epochOrbit, float beaconFreq);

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
