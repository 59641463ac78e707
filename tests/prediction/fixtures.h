// Element sets, requests and file helpers shared by the prediction tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/element_record.h"
#include "prediction/request.h"

namespace prediction_fixtures {

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Element sets of the kinds the reports must cope with (epoch 1990 unless named).
inline data::ElementRecord lowOrbit() {  // a polar 800 km orbit, 14.3 revolutions a day
  data::ElementRecord e;
  e.name = "UO-14";
  e.epochYear = 90;
  e.epochDay = 103.45678912;
  e.inclination = 98.6612f;
  e.raan = 178.2345f;
  e.eccentricity = 0.0011f;
  e.argPerigee = 210.3456f;
  e.meanAnomaly = 149.6543f;
  e.meanMotion = 14.29257461;
  e.epochOrbit = 1234;
  e.beaconFreq = 435.07f;
  return e;
}

inline data::ElementRecord highEccentricity() {  // a Molniya-like orbit, e = 0.69
  data::ElementRecord e;
  e.name = "AO-13";
  e.epochYear = 90;
  e.epochDay = 101.87654321;
  e.inclination = 57.1234f;
  e.raan = 300.5678f;
  e.eccentricity = 0.6905f;
  e.argPerigee = 205.4321f;
  e.meanAnomaly = 12.3456f;
  e.meanMotion = 2.09701234;
  e.epochOrbit = 1490;
  e.beaconFreq = 145.812f;
  return e;
}

inline data::ElementRecord equatorial() {  // low and over the equator: never up from 48 N
  data::ElementRecord e;
  e.name = "EQUATOR-1";
  e.epochYear = 90;
  e.epochDay = 100.5;
  e.inclination = 0.5f;
  e.raan = 10.0f;
  e.eccentricity = 0.001f;
  e.argPerigee = 20.0f;
  e.meanAnomaly = 30.0f;
  e.meanMotion = 14.0;
  e.epochOrbit = 100;
  e.beaconFreq = 145.9f;
  return e;
}

inline prediction::RequestEntries entries(float year, float month, float day, double hour, float minute,
                                   double spanHours, float spanMinutes, float stepMinutes,
                                   float minimumElevation = 0) {
  prediction::RequestEntries in;
  in.startYear = year;
  in.month = month;
  in.day = day;
  in.hour = hour;
  in.minute = minute;
  in.spanHours = spanHours;
  in.spanMinutes = spanMinutes;
  in.stepMinutes = stepMinutes;
  in.minimumElevation = minimumElevation;
  in.satellite = 1;
  return in;
}


// SATKEPN.DAT holding `records` and the END record.
inline void writeElementFile(const std::filesystem::path& dir,
                             const std::vector<data::ElementRecord>& records) {
  std::ofstream out(dir / "SATKEPN.DAT", std::ios::binary);
  for (const data::ElementRecord& r : records) {
    data::RecordBytes b = data::encodeRecord(r);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  data::RecordBytes end = data::terminatorRecord();
  out.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
}

}  // namespace prediction_fixtures
