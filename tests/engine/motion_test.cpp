// SPDX-License-Identifier: GPL-3.0-or-later
// Smooth motion at today's revolution numbers and element ages: one-second
// steps must move the satellite by one second's worth, whatever the orbit
// number (up to 99999) and however old the element set (up to two years).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/orbit.h"
#include "engine/timebase.h"
#include "support/elements.h"

namespace {

using engine::EngineConstants;
using engine::TrackPoint;
using records::ElementRecord;

constexpr double kDegree = 3.14159265358979323846 / 180.0;  // radians, for the test's own geometry
constexpr double kSecond = 1.0 / 86400.0;                   // days
constexpr float kBase1990 = 0.2761045795f;

// An ISS-like set: 51.6 degrees, 15.5 revolutions a day, near circular.
ElementRecord issLike(float epochOrbit, double epochDay) {
  return test_support::elementSet("ISS", 90, epochDay, 51.64f, 247.5f, 0.0006f, 130.5f, 325.0f, 15.50103472, epochOrbit,
                                  145.8f);
}

engine::ObserverSite munich() {
  return engine::setUpObserver(EngineConstants{}, test_support::groundStation("", "", 520, 348.42f, 48.14f));
}

TrackPoint pointAt(const ElementRecord& e, double T, const engine::ObserverSite& o) {
  EngineConstants c;
  return engine::trackPointAt(c, e, engine::orbitAt(c, e, T), T, kBase1990, o);
}

// Earth-fixed position of the satellite, km, from its radius and sub-satellite point.
struct Vector {
  double x, y, z;
};
Vector earthFixed(const TrackPoint& p) {
  double lat = p.latitude * kDegree, lon = p.longitude * kDegree;
  return {p.radius * std::cos(lat) * std::cos(lon), p.radius * std::cos(lat) * std::sin(lon), p.radius * std::sin(lat)};
}
double distance(const Vector& a, const Vector& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

struct MotionCase {
  float epochOrbit;
  double epochDay;
  double age;  // days from the epoch to the first of the ten seconds
};

// Over ten consecutive seconds each step covers nearly the same ground: the
// largest step at most 2 % above the smallest (an ISS-like orbit moves about
// 7.2 km a second over the ground; a frozen revolution count moves it 0.4 km).
TEST(Motion, EverySecondMovesTheSatelliteByNearlyTheSameAmount) {
  const std::vector<MotionCase> cases = {
      {4990, 100.25, 1},   {29990, 100.25, 1},   {58123, 100.25, 1}, {81122, 100.25, 1},
      {97600, 100.25, 1},  {99990, 100.25, 0.5}, {11345, 20.5, 30},  {11345, 100.25, 200},
      {58123, 60.75, 200}, {97600, 2.5, 364},    {58123, 1.5, 730},
  };
  const engine::ObserverSite o = munich();
  for (const MotionCase& k : cases) {
    const ElementRecord e = issLike(k.epochOrbit, k.epochDay);
    const double T0 = k.epochDay + k.age;
    std::vector<double> steps;
    Vector last = earthFixed(pointAt(e, T0, o));
    for (int s = 1; s <= 10; ++s) {
      Vector now = earthFixed(pointAt(e, T0 + s * kSecond, o));
      steps.push_back(distance(last, now));
      last = now;
    }
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_GT(*lo, 6.0) << "orbit " << k.epochOrbit << ", age " << k.age << " days: a step of " << *lo << " km";
    EXPECT_LT(*hi / *lo, 1.02) << "orbit " << k.epochOrbit << ", age " << k.age << " days: steps from " << *lo << " to "
                               << *hi << " km";
  }
}

// The Earth turns by the same angle every second: the sidereal angle at one
// second steps advances 2 pi 1.0027379 / 86400 radians each time, at T = 100
// as at T = 300 (where a 32-bit sum of revolutions has a step of 2.6 s).
TEST(Motion, TheEarthTurnsTheSameEverySecond) {
  const EngineConstants c;
  const double perSecond = 2 * 3.1415927 * 1.0027379 * kSecond;  // radians
  for (double T0 : {100.3, 300.7, 700.2}) {
    for (int s = 0; s < 10; ++s) {
      double a = engine::siderealAngle(c, T0 + s * kSecond, kBase1990);
      double b = engine::siderealAngle(c, T0 + (s + 1) * kSecond, kBase1990);
      double step = std::remainder(b - a, 2 * 3.1415927);
      EXPECT_NEAR(step, perSecond, 0.01 * perSecond) << "T = " << T0 << " + " << s << " s";
    }
  }
}

// One pass at one-second steps as the prediction computes it: the range
// rate goes from approach to recession once, near the closest approach, and
// rises all the way (within the 0.5 m resolution of the 32-bit positions);
// the Doppler shift therefore falls through zero once and nowhere else.
TEST(Motion, RangeRateOfAWholePassChangesSignOnce) {
  struct PassCase {
    float epochOrbit;
    double epochDay, age;
  };
  const std::vector<PassCase> cases = {{58123, 100.25, 0.2}, {97600, 100.25, 0.2}, {11345, 60.75, 200}};
  const EngineConstants c;
  const engine::ObserverSite o = munich();
  for (const PassCase& k : cases) {
    const ElementRecord e = issLike(k.epochOrbit, k.epochDay);
    // The first pass of at least five minutes above 0 degrees within a day
    // of the start, second by second from below the horizon.
    double T = k.epochDay + k.age;
    const double end = T + 1.0;
    engine::RangeRateMemory memory;
    std::vector<float> rates, dopplers, elevations;
    const engine::ElementTerms terms = engine::elementTermsOf(c, e);
    while (rates.size() < 300 && T < end) {
      while (T < end && pointAt(e, T, o).elevation >= 0) T += 10 * kSecond;
      while (T < end && pointAt(e, T, o).elevation < 0) T += 10 * kSecond;
      T -= 10 * kSecond;
      rates.clear();
      dopplers.clear();
      elevations.clear();
      for (bool up = false, seen = false; !(seen && !up); T += kSecond) {
        TrackPoint p = engine::trackPointAt(c, e, engine::orbitAt(terms, e, T), T, kBase1990, o);
        engine::addRangeRate(c, p, memory, T, e.beaconFreq);
        up = p.elevation >= 0;
        seen = seen || up;
        if (!up) continue;
        rates.push_back(p.rangeRate);
        dopplers.push_back(p.doppler);
        elevations.push_back(p.elevation);
      }
    }
    ASSERT_GE(rates.size(), 300u) << "no pass of five minutes for orbit " << k.epochOrbit;
    int signChanges = 0, rateFalls = 0, dopplerRises = 0;
    std::size_t changeAt = 0;
    for (std::size_t i = 2; i < rates.size(); ++i) {  // the first rate is against the point before the pass
      if ((rates[i - 1] < 0) != (rates[i] < 0)) {
        ++signChanges;
        changeAt = i;
      }
      rateFalls += rates[i] - rates[i - 1] < -0.002f;
      dopplerRises += dopplers[i] - dopplers[i - 1] > 1.0f;  // Hz; 0.002 km/s is 1 Hz at 145.8 MHz
    }
    EXPECT_EQ(signChanges, 1) << "orbit " << k.epochOrbit;
    EXPECT_EQ(rateFalls, 0) << "orbit " << k.epochOrbit << ": seconds at which the range rate falls";
    EXPECT_EQ(dopplerRises, 0) << "orbit " << k.epochOrbit << ": seconds at which the Doppler shift rises";
    // Near the closest approach: at the highest elevation, within a few seconds.
    const std::size_t top =
        static_cast<std::size_t>(std::max_element(elevations.begin(), elevations.end()) - elevations.begin());
    EXPECT_NEAR(static_cast<double>(changeAt), static_cast<double>(top), 10.0) << "orbit " << k.epochOrbit;
  }
}

}  // namespace
