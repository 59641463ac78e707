// The pass search against a second-by-second scan of the same elevations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sgp4/pass_search.h"

namespace {

elements::ElementSet setOf(int year, double day, double incl, double raan, double ecc, double argp, double m, double n,
                           double bstar) {
  elements::ElementSet e;
  e.epochYear = year;
  e.epochDay = day;
  e.inclination = incl;
  e.raan = raan;
  e.eccentricity = ecc;
  e.argPerigee = argp;
  e.meanAnomaly = m;
  e.meanMotion = n;
  e.bstar = bstar;
  return e;
}

struct Visible {
  std::int64_t aos, los, tca;
};

// Every run of whole seconds at or above the minimum, with its highest second.
std::vector<Visible> scan(const sgp4::Satellite& s, const sgp4::Observer& o, std::int64_t a, std::int64_t b,
                          double minEl) {
  std::vector<Visible> runs;
  bool up = false;
  double best = -1e9;
  for (std::int64_t t = a; t <= b; ++t) {
    double el = sgp4::sightingAtUnix(s, o, static_cast<double>(t)).look.elevationDeg;
    if (el >= minEl) {
      if (!up) runs.push_back({t, t, t}), best = -1e9, up = true;
      runs.back().los = t;
      if (el > best) best = el, runs.back().tca = t;
    } else {
      up = false;
    }
  }
  return runs;
}

struct Case {
  std::string what;
  elements::ElementSet set;
  double minElevation;
  double hours;
};

TEST(PassSearch, findsWhatASecondBySecondScanFinds) {
  const Case cases[] = {
      {"low orbit (UO-11), horizon",
       setOf(2018, 20.70748358, 97.6694, 63.0532, 0.0008022, 197.3881, 162.7059, 14.82974769, 0.14796e-4), 0.0, 36},
      {"low orbit (UO-11), 10 degrees",
       setOf(2018, 20.70748358, 97.6694, 63.0532, 0.0008022, 197.3881, 162.7059, 14.82974769, 0.14796e-4), 10.0, 36},
      {"Molniya 2-14",
       setOf(2006, 176.33215444, 64.1586, 279.0717, 0.6877146, 264.7651, 20.2257, 2.00491383, 0.11873e-3), 0.0, 48},
  };
  sgp4::Observer o = sgp4::observerAt({48.15, 11.58, 0.52});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sgp4::Satellite s = sgp4::initialise(c.set);
    auto start = static_cast<std::int64_t>(std::floor(sgp4::epochUnixSeconds(s)));
    std::int64_t end = start + static_cast<std::int64_t>(c.hours * 3600);
    std::vector<Visible> expected = scan(s, o, start, end, c.minElevation);
    sgp4::PassSearch found = sgp4::findPasses(s, o, start, end, c.minElevation);
    ASSERT_EQ(found.error, sgp4::Error::none);
    ASSERT_EQ(found.passes.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(found.passes[i].aosUnix, expected[i].aos) << "pass " << i;
      EXPECT_EQ(found.passes[i].losUnix, expected[i].los) << "pass " << i;
      EXPECT_EQ(found.passes[i].tcaUnix, expected[i].tca) << "pass " << i;
      EXPECT_EQ(found.passes[i].inProgressAtStart, expected[i].aos == start);
      EXPECT_EQ(found.passes[i].inProgressAtEnd, expected[i].los == end);
    }
  }
}

TEST(PassSearch, geostationaryInViewIsOnePassOverTheWholeSpan) {
  // METEOSAT-11 at 0 degrees east, seen from Munich.
  sgp4::Satellite s = sgp4::initialise(setOf(2018, 20.5, 0.9, 20.0, 0.0001, 180.0, 160.0, 1.00270000, 0.0));
  sgp4::Observer o = sgp4::observerAt({48.15, 11.58, 0.52});
  auto start = static_cast<std::int64_t>(sgp4::epochUnixSeconds(s));
  sgp4::PassSearch found = sgp4::findPasses(s, o, start, start + 86400, 0.0);
  ASSERT_EQ(found.passes.size(), 1u);
  EXPECT_TRUE(found.passes[0].inProgressAtStart);
  EXPECT_TRUE(found.passes[0].inProgressAtEnd);
}

TEST(PassSearch, aDecayEndsTheSearchWithItsError) {
  // The sub-orbital case of the 2006 verification file, decayed after 50 minutes.
  sgp4::Satellite s = sgp4::initialise(
      setOf(2005, 333.02012661, 96.4736, 157.9986, 0.0303955, 244.0492, 110.6523, 16.46015938, 0.24476e-3));
  ASSERT_EQ(s.error, sgp4::Error::none);
  sgp4::Observer o = sgp4::observerAt({28.5, -80.6, 0.0});
  auto start = static_cast<std::int64_t>(sgp4::epochUnixSeconds(s));
  sgp4::PassSearch found = sgp4::findPasses(s, o, start, start + 86400, 0.0);
  EXPECT_EQ(found.error, sgp4::Error::decayed);
  EXPECT_GT(found.errorUnix, start + 50 * 60);
  EXPECT_LT(found.errorUnix, start + 60 * 60);
}

TEST(PassSearch, unixTimeOfTheEpoch) {
  sgp4::Satellite s = sgp4::initialise(setOf(2000, 1.5, 51.6, 0, 0.001, 0, 0, 15.5, 0));
  EXPECT_DOUBLE_EQ(sgp4::epochUnixSeconds(s), 946728000.0);  // 2000-01-01 12:00 UTC
  EXPECT_NEAR(sgp4::minutesSinceEpoch(s, 946728000.0 + 90.0), 1.5, 1e-12);
}

}  // namespace
