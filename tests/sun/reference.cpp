// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sun_test {
namespace {

// A lone "-" marks an edge outside the scan; other text must start with a number, or std::stod
// throws.
std::optional<double> timeOrAbsent(const std::string& field) {
  if (field == "-") return std::nullopt;
  return std::stod(field);
}

// The first word of a line selects its row type; lines with an unknown first word, and blank ones,
// are skipped.
Reference read() {
  std::ifstream in(std::string(SOURCE_DIR) + "/tests/fixtures/sun/reference.txt");
  if (!in) throw std::runtime_error("tests/fixtures/sun/reference.txt cannot be read");
  Reference r;
  int tles = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "station") {
      f >> r.latitudeDeg >> r.eastLongitudeDeg >> r.heightKm;
    } else if (kind == "sun") {
      SunRow s;
      f >> s.unix >> s.unitTeme[0] >> s.unitTeme[1] >> s.unitTeme[2] >> s.distanceKm >> s.rightAscensionDeg >>
          s.declinationDeg >> s.elevationDeg >> s.azimuthDeg;
      r.suns.push_back(s);
    } else if (kind == "tle" && tles < 2) {
      // Cut after "tle " rather than read with >>, because an element set has fixed columns and
      // its inner spaces must survive.
      r.tle[static_cast<std::size_t>(tles++)] = line.substr(4);
    } else if (kind == "shadow") {
      std::string a, b;
      f >> a >> b;
      r.shadows.push_back({timeOrAbsent(a), timeOrAbsent(b)});
    } else if (kind == "pass") {
      PassRow p;
      int a, t, l, v;
      f >> p.aos >> p.tca >> p.los >> a >> t >> l >> v;
      p.sunlitAtAos = a, p.sunlitAtTca = t, p.sunlitAtLos = l, p.visible = v;
      // The first character gives the direction and the rest the time: "+1517184000" becomes
      // {1517184000, true}, an entry into the umbra. A "." adds no edge.
      for (std::string e; f >> e;)
        if (e != ".") p.edges.push_back({std::stod(e.substr(1)), e[0] == '+'});
      r.passes.push_back(p);
    }
  }
  return r;
}

}  // namespace

const Reference& reference() {
  // Read once, on the first call; if read() throws, the next call tries again.
  static const Reference r = read();
  return r;
}

}  // namespace sun_test
