// Reader of the 2006 paper's verification files as Debian's python3-sgp4
// ships them: SGP4-VER.TLE gives each element set with its span (start,
// stop, step in minutes after column 69 of line 2), tcppver.out the TEME
// position and velocity of the reference at every time. Five of the
// element lines carry wrong checksums on purpose, so no checksum is tested.
// Shared by the verification test and the SGP4 benchmark.
#pragma once
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/element_set.h"
#include "sgp4/propagator.h"

namespace verification {

inline constexpr const char* kFolder = "/usr/lib/python3/dist-packages/sgp4";

struct Case {
  elements::ElementSet set;
  double startMin = 0, stopMin = 0, stepMin = 0;
};

struct Expected {
  double minutes;
  sgp4::Vector positionKm, velocityKmPerS;
};

inline std::string field(const std::string& line, size_t column, size_t width) {  // 1-based column
  return column - 1 < line.size() ? line.substr(column - 1, width) : std::string();
}

// "SMMMMMSE": sign, five digits of mantissa after an assumed point, exponent.
inline double assumedPointExponent(const std::string& f) {
  std::string s = f;
  while (s.size() < 8) s += ' ';
  double mantissa = std::stod("0." + s.substr(1, 5));
  if (s[0] == '-') mantissa = -mantissa;
  int exponent = std::stoi(s.substr(6, 2));
  return mantissa * std::pow(10.0, exponent);
}

// Minimal reader of the verification file's TLE columns (the element-set
// readers of src/elements cover every form for users).
inline std::vector<Case> readVerificationSets(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  std::string line, first;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("1 ", 0) == 0) {
      first = line;
      continue;
    }
    if (line.rfind("2 ", 0) != 0 || first.empty()) continue;
    Case c;
    elements::ElementSet& e = c.set;
    e.catalogueNumber = std::stol(field(first, 3, 5));
    int yy = std::stoi(field(first, 19, 2));
    e.epochYear = yy < 57 ? 2000 + yy : 1900 + yy;
    e.epochDay = std::stod(field(first, 21, 12));
    e.meanMotionDot = std::stod(field(first, 34, 10));
    e.meanMotionDdot = assumedPointExponent(field(first, 45, 8));
    e.bstar = assumedPointExponent(field(first, 54, 8));
    e.inclination = std::stod(field(line, 9, 8));
    e.raan = std::stod(field(line, 18, 8));
    e.eccentricity = std::stod("0." + field(line, 27, 7));
    e.argPerigee = std::stod(field(line, 35, 8));
    e.meanAnomaly = std::stod(field(line, 44, 8));
    e.meanMotion = std::stod(field(line, 53, 11));
    std::istringstream span(line.size() > 69 ? line.substr(69) : std::string());
    span >> c.startMin >> c.stopMin >> c.stepMin;
    cases.push_back(c);
    first.clear();
  }
  return cases;
}

// tcppver.out: a "NNNNN xx" line opens each satellite, then one line per
// time: minutes, x y z (km), vx vy vz (km/s), then orbital elements not used here.
inline std::vector<std::vector<Expected>> readVerificationOutput(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<Expected>> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("xx") != std::string::npos) {
      all.emplace_back();
      continue;
    }
    std::istringstream s(line);
    Expected x;
    if (all.empty() || !(s >> x.minutes >> x.positionKm[0] >> x.positionKm[1] >> x.positionKm[2] >>
                         x.velocityKmPerS[0] >> x.velocityKmPerS[1] >> x.velocityKmPerS[2]))
      continue;
    all.back().push_back(x);
  }
  return all;
}

// The times the paper's driver asks for: the epoch first when the span does
// not start there, then start, start + step, ..., and the stop itself.
inline std::vector<double> spanTimes(const Case& c) {
  std::vector<double> t;
  if (std::fabs(c.startMin) > 1e-8) t.push_back(0.0);
  double m = c.startMin;
  for (; m <= c.stopMin + 1e-9; m += c.stepMin) t.push_back(m);
  if (std::fabs(t.back() - c.stopMin) > 1e-8) t.push_back(c.stopMin);
  return t;
}

// The cases whose reference output stops early, with the 2006 paper's
// error code at the first time it leaves out.
}  // namespace verification
