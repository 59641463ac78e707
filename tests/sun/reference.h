// SPDX-License-Identifier: GPL-3.0-or-later
// The reference values of tests/fixtures/sun/reference.txt (made by
// tools/sun/reference_sun.py from astropy, python3-sgp4 and Skyfield).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sun/sun.h"

namespace sun_test {

struct SunRow {
  double unix = 0;
  sun::Vector unitTeme{};
  double distanceKm = 0;
  double rightAscensionDeg = 0, declinationDeg = 0;  // true equator and equinox of date
  double elevationDeg = 0, azimuthDeg = 0;           // at the station, geometric
};

struct ShadowRow {
  std::optional<double> enter, leave;  // Unix seconds; absent outside the scan
};

struct PassRow {
  double aos = 0, tca = 0, los = 0;
  bool sunlitAtAos = false, sunlitAtTca = false, sunlitAtLos = false, visible = false;
  std::vector<std::pair<double, bool>> edges;  // within the pass: time, entering the umbra
};

struct Reference {
  double latitudeDeg = 0, eastLongitudeDeg = 0, heightKm = 0;
  std::array<std::string, 2> tle;
  std::vector<SunRow> suns;
  std::vector<ShadowRow> shadows;
  std::vector<PassRow> passes;
};

const Reference& reference();

}  // namespace sun_test
