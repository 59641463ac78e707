// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sample_reference.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/timebase.h"
#include "records/element_record.h"
#include "records/station.h"

namespace fs = std::filesystem;

namespace test_support {

Reference::Reference() {
  const fs::path sample = fs::path(TEST_SUPPORT_DIR) / ".." / ".." / "sample";
  std::ifstream elements(sample / "SATKEPN.DAT", std::ios::binary);
  records::RecordBytes bytes{};
  records::ElementRecord iss;
  while (elements.read(reinterpret_cast<char*>(bytes.data()), bytes.size()) && !records::endsListing(bytes)) {
    const records::ElementRecord e = records::decodeRecord(bytes);
    if (e.name.substr(0, e.name.find_last_not_of(' ') + 1) == "ISS") iss = e;
  }
  std::ifstream stationFile(sample / "SATBODN.DAT", std::ios::binary);
  records::StationBytes s{};
  stationFile.read(reinterpret_cast<char*>(s.data()), s.size());
  observer = engine::setUpObserver(c, records::decodeStation(s));
  engine::SiderealTable table;
  engine::checkSiderealYears(table, 18);
  orbit = passes::orbitOf(c, iss, engine::siderealBaseFor(table, iss.epochYear, 0));
}

engine::TrackPoint Reference::at(std::int64_t t) const {
  return passes::lookAt(c, orbit, observer, static_cast<double>(t));
}

double Reference::rangeRate(std::int64_t t) const { return (at(t + 30).range - at(t - 30).range) / 60.0; }

double Reference::rangeRateSlack(std::int64_t t) const {
  const double mean = rangeRate(t);
  double largest = 0;
  for (std::int64_t k = t - 30; k < t + 30; ++k)
    largest = std::max(largest, std::abs(at(k + 1).range - at(k).range - mean));
  return 0.05 + largest / 30.0;
}

}  // namespace test_support
