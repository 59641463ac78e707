// SPDX-License-Identifier: GPL-3.0-or-later
// The ISS (the sample bulletin's set) over Munich on 29 and 30 January
// 2018, against tools/sun/reference_sun.py: a scan of every second with
// python3-sgp4's positions, astropy's Sun and a conical umbra of its own.
// The edges of the umbra over two days, and a table of thirteen passes
// (daylight, twilight, night; sunlit, partly, in the shadow throughout).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "elements/tle.h"
#include "reference.h"
#include "sgp4/look_angles.h"
#include "sun/pass_sunlight.h"

namespace {

// The edges of the umbra against the scan's, s: a quarter of the 2 s a
// user planning a pass needs (the times are printed to the second), still
// many times what the two codes differ by (printed below); the Earth's mean
// radius (6371 km) in place of its equatorial one moves these edges by up
// to 2.9 s.
constexpr double kEdgeToleranceSeconds = 0.5;
constexpr double kGmKm3PerS2 = 398600.8;  // WGS-72, SGP4's
constexpr double kPi = 3.14159265358979323846;

struct Iss {
  sgp4::Satellite satellite;
  double epochUnix = 0;
  sun::OrbitShape shape;
};

Iss iss() {
  const sun_test::Reference& r = sun_test::reference();
  elements::TleRead read = elements::readTle({r.tle[0], r.tle[1], "ISS (ZARYA)"}, true);
  EXPECT_TRUE(read.set.has_value()) << read.why;
  Iss s;
  s.satellite = sgp4::initialise(*read.set);
  s.epochUnix = (s.satellite.epochJulianDay - 2440587.5 + s.satellite.epochDayFraction) * 86400.0;
  double n = read.set->meanMotion * 2.0 * kPi / 86400.0;  // rad/s
  s.shape.eccentricity = read.set->eccentricity;
  s.shape.perigeeRadiusKm = std::cbrt(kGmKm3PerS2 / (n * n)) * (1.0 - read.set->eccentricity);
  return s;
}

// The position function of the pass, counting its calls.
sun::PositionAt positionOf(const Iss& s, int* calls) {
  return [&s, calls](double unix) {
    if (calls) ++*calls;
    sgp4::Sighting at = sgp4::sightingAt(s.satellite, {}, (unix - s.epochUnix) / 60.0);
    EXPECT_EQ(at.state.error, sgp4::Error::none);
    return at.earthFixed.positionKm;
  };
}

sgp4::Observer munich() {
  const sun_test::Reference& r = sun_test::reference();
  return sgp4::observerAt({r.latitudeDeg, r.eastLongitudeDeg, r.heightKm});
}

double worstEdge = 0;

void expectEdge(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (!want) return;
  worstEdge = std::max(worstEdge, std::fabs(*got - *want));
  EXPECT_NEAR(*got, *want, kEdgeToleranceSeconds) << what << " at " << *want;
}

TEST(PassSunlight, TheUmbraOfTwoDaysAgainstAScanWithAstropysSun) {
  Iss s = iss();
  const double start = 1517184000, end = start + 2 * 86400;  // the scan's span
  sun::SunTable table = sun::sunTableOver(start, end);
  int calls = 0;
  sun::PassSunlight got = sun::passSunlight(positionOf(s, &calls), s.shape, munich(), table, start, start, end);
  const auto& want = sun_test::reference().shadows;
  ASSERT_EQ(want.size(), 32u);
  ASSERT_EQ(got.shadow.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    expectEdge(got.shadow[k].enterUnix, want[k].enter, "enter");
    expectEdge(got.shadow[k].leaveUnix, want[k].leave, "leave");
  }
  EXPECT_FALSE(got.sunlitAtAos);  // the scan begins and ends in the shadow
  EXPECT_FALSE(got.sunlitAtLos);
  EXPECT_TRUE(got.visible);  // two days hold a twilight pass
  std::printf("worst edge against the scan: %.2f s; %d positions for 64 edges over two days\n", worstEdge, calls);
}

TEST(PassSunlight, ATableOfPassesAgainstTheScan) {
  Iss s = iss();
  const auto& passes = sun_test::reference().passes;
  ASSERT_EQ(passes.size(), 13u);
  int most = 0;
  for (const sun_test::PassRow& p : passes) {
    sun::SunTable table = sun::sunTableOver(p.aos, p.los);
    int calls = 0;
    sun::PassSunlight got = sun::passSunlight(positionOf(s, &calls), s.shape, munich(), table, p.aos, p.tca, p.los);
    most = std::max(most, calls);
    SCOPED_TRACE("pass at " + std::to_string(p.aos));
    EXPECT_EQ(got.sunlitAtAos, p.sunlitAtAos);
    EXPECT_EQ(got.sunlitAtTca, p.sunlitAtTca);
    EXPECT_EQ(got.sunlitAtLos, p.sunlitAtLos);
    EXPECT_EQ(got.visible, p.visible);
    // The reference's edges within the pass, as spans with absent ends.
    std::vector<sun::ShadowSpan> want;
    if (!p.sunlitAtAos) want.push_back({});
    for (auto [t, entering] : p.edges) {
      if (entering)
        want.push_back({t, std::nullopt});
      else
        want.back().leaveUnix = t;
    }
    ASSERT_EQ(got.shadow.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      expectEdge(got.shadow[k].enterUnix, want[k].enterUnix, "enter");
      expectEdge(got.shadow[k].leaveUnix, want[k].leaveUnix, "leave");
    }
  }
  // The cost that the pass lists pay per pass: a bound, not a timing.
  EXPECT_LE(most, 30);
  std::printf("at most %d positions for one pass\n", most);
}

TEST(PassSunlight, TheKindsOfPassInTheTable) {
  // What the table holds, so that it keeps covering every kind.
  int daylight = 0, visible = 0, shadowOnly = 0, enters = 0, entersNearLos = 0;
  for (const sun_test::PassRow& p : sun_test::reference().passes) {
    daylight += p.sunlitAtAos && p.sunlitAtLos && !p.visible;
    visible += p.visible;
    shadowOnly += !p.sunlitAtAos && !p.sunlitAtTca && !p.sunlitAtLos;
    enters += !p.edges.empty();
    entersNearLos += !p.edges.empty() && p.los - p.edges.back().first < 10.0;
  }
  EXPECT_GE(daylight, 2);
  EXPECT_GE(visible, 4);
  EXPECT_GE(shadowOnly, 4);
  EXPECT_GE(enters, 6);
  EXPECT_EQ(entersNearLos, 1);
}

TEST(PassSunlight, APassOfOneInstant) {
  Iss s = iss();
  const sun_test::PassRow& p = sun_test::reference().passes.at(2);  // sunlit at AOS, the Sun at -7.5 degrees
  sun::SunTable table = sun::sunTableOver(p.aos, p.aos);
  sun::PassSunlight got = sun::passSunlight(positionOf(s, nullptr), s.shape, munich(), table, p.aos, p.aos, p.aos);
  EXPECT_TRUE(got.sunlitAtAos && got.sunlitAtTca && got.sunlitAtLos);
  EXPECT_TRUE(got.shadow.empty());
  EXPECT_TRUE(got.visible);
}

}  // namespace
