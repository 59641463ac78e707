// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of the 2006 paper's verification files, kept in tests/fixtures/sgp4
// as Debian's python3-sgp4 ships them (its README says where they come
// from): SGP4-VER.TLE gives each element set with its span (start,
// stop, step in minutes after column 69 of line 2), tcppver.out the TEME
// position and velocity of the reference at every time. Five of the
// element lines carry wrong checksums on purpose, so no checksum is tested.
// Shared by the verification test and the SGP4 benchmark.
// The sets are read by the element-set readers of src/elements, as a user's are.
#pragma once
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/element_set.h"
#include "elements/readers.h"
#include "sgp4/propagator.h"

namespace verification {

// The folder of the copies; its users define it (tests/fixtures/sgp4).
inline constexpr const char* kFolder = SGP4_FIXTURE_DIR;

struct Case {
  elements::ElementSet set;
  double startMin = 0, stopMin = 0, stepMin = 0;
};

struct Expected {
  double minutes;
  sgp4::Vector positionKm, velocityKmPerS;
};

// The sets through the element-set readers with the checksum test off; the
// spans from the rest of each line 2 after column 69.
inline std::vector<Case> readVerificationSets(const std::string& path) {
  elements::ReadOptions options;
  options.checkChecksums = false;
  elements::ReadResult read = elements::readElementFile(path, options);
  std::vector<Case> cases;
  std::ifstream in(path);
  std::string line;
  size_t k = 0;
  while (std::getline(in, line) && k < read.sets.size()) {
    if (line.rfind("2 ", 0) != 0) continue;
    Case c;
    c.set = read.sets[k++];
    std::istringstream span(line.size() > 69 ? line.substr(69) : std::string());
    span >> c.startMin >> c.stopMin >> c.stepMin;
    cases.push_back(c);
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
