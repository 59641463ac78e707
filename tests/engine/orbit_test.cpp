// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/orbit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/timebase.h"
#include "support/elements.h"

namespace {

using engine::EngineConstants;
using engine::ObserverSite;
using engine::OrbitState;
using engine::TrackPoint;
using records::ElementRecord;
using records::GroundStation;

constexpr double kDegree = 3.14159265358979323846 / 180.0;  // radians, for the test's own geometry
constexpr float kBase1990 = 0.2761045795f;

GroundStation station(float latitude, float westLongitude, double height_m = 0) {
  return test_support::groundStation("", "", height_m, westLongitude, latitude);
}

ElementRecord elements(float inclination, float raan, float eccentricity, float argPerigee, float meanAnomaly,
                       double meanMotion, double epochDay = 100.0) {
  return test_support::elementSet("TEST", 90, epochDay, inclination, raan, eccentricity, argPerigee, meanAnomaly,
                                  meanMotion, 1000, 145.8f);
}

TrackPoint pointAt(const ElementRecord& e, double T, const ObserverSite& o, float base = kBase1990) {
  EngineConstants c;
  return engine::trackPointAt(c, e, engine::orbitAt(c, e, T), T, base, o);
}

TEST(SiderealAngle, ExampleOf1990) {
  EngineConstants c;
  EXPECT_NEAR(engine::siderealAngle(c, 1.0, kBase1990), 1.7520188f, 2e-7);  // 100.383 degrees
  EXPECT_NEAR(engine::siderealAngle(c, 0.0, kBase1990), 2 * 3.1415927 * kBase1990, 2e-7);
  // A whole sidereal revolution later the angle is back (to the 32-bit resolution).
  EXPECT_NEAR(engine::siderealAngle(c, 1.0 / 1.0027379, 0.5f), 3.1415927f, 1e-5);
}

TEST(QuadrantAngle, CompassPointsAndSubSatelliteMeridians) {
  EngineConstants c;
  const float degree = static_cast<float>(3.1415927 / 180.0);
  const struct {
    float p, q, degrees;
  } cases[] = {
      {0, 1, 0},    {1, 0, 90},    {0, -1, 180}, {-1, 0, 270}, {1, 1, 45},
      {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {0, 0, 90},
  };
  for (const auto& k : cases)
    EXPECT_NEAR(engine::quadrantAngle(c, k.p, k.q) / degree, k.degrees, 1e-4) << k.p << "/" << k.q;
  float justWestOfNorth = engine::quadrantAngle(c, -1e-4f, 1) / degree;
  EXPECT_LT(justWestOfNorth, 360.0f);
  EXPECT_GT(justWestOfNorth, 359.99f);
}

TEST(AngleOfSine, LimitsAtTheZenithAndThePoles) {
  EngineConstants c;
  const struct {
    float u, degrees;
  } cases[] = {
      {1, 90}, {-1, -90}, {1.0000001f, 90}, {-1.0000001f, -90}, {0, 0}, {0.5f, 30}, {-0.5f, -30},
  };
  for (const auto& k : cases) {
    float got = engine::angleOfSineDegrees(c, k.u);
    EXPECT_TRUE(std::isfinite(got)) << k.u;
    EXPECT_NEAR(got, k.degrees, 1e-4) << k.u;
  }
}

TEST(Observer, StationVectorOnTheEllipsoid) {
  EngineConstants c;
  const double polarRadius_km = 6378.16 * (1 - 1 / 298.16);
  const struct {
    float lat, west;
    double height_m;
    double X, Y, Z;
  } cases[] = {
      {0, 0, 0, 6378.16, 0, 0},          {0, 360, 0, 6378.16, 0, 0},
      {0, 90, 0, 0, -6378.16, 0},     // 90 degrees west
      {0, 270, 1000, 0, 6379.16, 0},  // 90 degrees east, 1 km up
      {90, 10, 0, 0, 0, polarRadius_km}, {-90, 200, 0, 0, 0, -polarRadius_km},
  };
  for (const auto& k : cases) {
    ObserverSite o = engine::setUpObserver(c, station(k.lat, k.west, k.height_m));
    EXPECT_NEAR(o.Xs, k.X, 0.01) << k.lat << " " << k.west;
    EXPECT_NEAR(o.Ys, k.Y, 0.01) << k.lat << " " << k.west;
    EXPECT_NEAR(o.Zs, k.Z, 0.01) << k.lat << " " << k.west;
  }
  // Beyond a pole (the editor stores 95 as typed) the station lies over the
  // pole, on the opposite meridian, as the horizon frame of 95 degrees does.
  ObserverSite over = engine::setUpObserver(c, station(95, 10));
  ObserverSite same = engine::setUpObserver(c, station(85, 190));
  EXPECT_NEAR(over.Xs, same.Xs, 0.01);
  EXPECT_NEAR(over.Ys, same.Ys, 0.01);
  EXPECT_NEAR(over.Zs, same.Zs, 0.01);
  // Mid latitudes: geocentric latitude below the geodetic one by about 0.19 degrees at 45.
  ObserverSite o = engine::setUpObserver(c, station(45, 0));
  double geocentric = std::atan2(o.Zs, std::hypot(o.Xs, o.Ys)) / kDegree;
  EXPECT_NEAR(geocentric, 44.8076, 0.001);
}

TEST(OrbitState, RevolutionCountOrbitNumberAndPhase) {
  EngineConstants c;
  const struct {
    float epochOrbit;
    float orbitNumber, phase;
  } cases[] = {
      {1234.999f, 1234, 255},
      {1235, 1235, 0},
      {1235.5f, 1235, 128},
      {0.25f, 0, 64},
  };
  for (const auto& k : cases) {
    ElementRecord e = elements(51.6f, 10, 0.001f, 20, 0, 15.5);
    e.epochOrbit = k.epochOrbit;
    OrbitState s = engine::orbitAt(c, e, e.epochDay);
    EXPECT_EQ(s.orbitNumber, k.orbitNumber) << k.epochOrbit;
    EXPECT_EQ(s.phase, k.phase) << k.epochOrbit;
    EXPECT_GE(s.meanAnomaly, 0);
    EXPECT_LT(s.meanAnomaly, 2 * 3.1415927f);
  }
  ElementRecord e = elements(51.6f, 10, 0.001f, 20, 0, 15.5);
  e.epochOrbit = 1235;
  EXPECT_EQ(engine::orbitAt(c, e, e.epochDay).meanAnomaly, 0);
  // Half a day later at 15.5 rev/day: 7.75 revolutions more.
  OrbitState later = engine::orbitAt(c, e, e.epochDay + 0.5);
  EXPECT_EQ(later.orbitNumber, 1242);
  EXPECT_EQ(later.phase, 192);
}

TEST(OrbitState, KeplersThirdLawAndSecularRates) {
  EngineConstants c;
  // 1.0027379 rev/day is one sidereal day: the geostationary radius.
  EXPECT_NEAR(engine::orbitAt(c, elements(0, 0, 0, 0, 0, 1.0027379), 100).a, 42164.2, 1.0);
  // A 98 degree sun-synchronous orbit at 14.2 rev/day: node +0.9856 deg/day.
  ElementRecord sso = elements(98.7f, 0, 0.001f, 0, 0, 14.2);
  OrbitState s = engine::orbitAt(c, sso, sso.epochDay + 10);
  EXPECT_NEAR(s.raan / 10, 0.9856, 0.02);
  // At the critical inclination the perigee stands still.
  ElementRecord molniya = elements(63.4349f, 0, 0.7f, 270, 0, 2.0);
  EXPECT_NEAR(engine::orbitAt(c, molniya, molniya.epochDay + 100).argPerigee, 270, 0.01);
}

TEST(OrbitState, NodeAndPerigeeAreNotReduced) {
  EngineConstants c;
  ElementRecord e = elements(51.6f, 10, 0.001f, 20, 0, 15.5);
  OrbitState s = engine::orbitAt(c, e, e.epochDay + 1000);
  EXPECT_LT(s.raan, -360);
  EXPECT_GT(s.argPerigee, 360);
  // Only sines and cosines are used: the same orientation as the reduced angles.
  ElementRecord reduced = e;
  reduced.raan = e.raan + 360 * 20;
  OrbitState r = engine::orbitAt(c, reduced, e.epochDay + 1000);
  EXPECT_NEAR(r.Px, s.Px, 1e-3);
  EXPECT_NEAR(r.Qy, s.Qy, 1e-3);
}

TEST(TrackPoint, CircularOrbitRadiusAndHeight) {
  EngineConstants c;
  ElementRecord e = elements(30, 40, 0, 50, 60, 14.0);
  ObserverSite o = engine::setUpObserver(c, station(50, 350));
  for (double dt : {0.0, 0.1234, 0.5, 2.75}) {
    double T = e.epochDay + dt;
    OrbitState s = engine::orbitAt(c, e, T);
    TrackPoint p = engine::trackPointAt(c, e, s, T, kBase1990, o);
    EXPECT_EQ(p.radius, s.a) << dt;  // e = 0: the Kepler iteration stops at E = M, r = a
    EXPECT_NEAR(p.height, s.a - 6378.16f, 1e-3);
    EXPECT_EQ(p.orbitNumber, s.orbitNumber);
    EXPECT_EQ(p.phase, s.phase);
  }
}

TEST(TrackPoint, DamagedElementSetsEndTheKeplerIteration) {
  ObserverSite o = engine::setUpObserver(EngineConstants{}, station(50, 350));
  for (float ecc : {1.0f, 1.5f, 40.0f, NAN, INFINITY, -3.0f}) {
    ElementRecord e = elements(30, 40, ecc, 50, 170, 3.0);
    TrackPoint p = pointAt(e, e.epochDay + 0.3, o);  // returns, whatever the numbers
    (void)p;
  }
  ElementRecord zeroMotion = elements(30, 40, 0.1f, 50, 170, 0.0);
  (void)pointAt(zeroMotion, zeroMotion.epochDay, o);
  SUCCEED();
}

TEST(TrackPoint, SubSatellitePointAtAPoleAndOnGreenwich) {
  EngineConstants c;
  ObserverSite o = engine::setUpObserver(c, station(50, 350));
  // Polar circular orbit a quarter revolution past the node: over the north pole.
  ElementRecord polar = elements(90, 0, 0, 0, 90, 14.0);
  TrackPoint p = pointAt(polar, polar.epochDay, o);
  EXPECT_NEAR(p.latitude, 90, 0.01);
  ElementRecord south = elements(90, 0, 0, 0, 270, 14.0);
  EXPECT_NEAR(pointAt(south, south.epochDay, o).latitude, -90, 0.01);
  // An equatorial satellite on the Greenwich meridian: choose the node at the
  // sidereal angle of the instant, so that Xe > 0 and Ye = 0.
  double T = 100.25;
  float theta = engine::siderealAngle(c, T, kBase1990);
  for (float offset : {0.0f, 90.0f}) {  // Greenwich (360 west), then 90 degrees east (270 west)
    ElementRecord eq = elements(0, static_cast<float>(theta / kDegree) + offset, 0, 0, 0, 14.0, T);
    TrackPoint g = pointAt(eq, T, o);
    // The node's 32-bit rounding leaves the point a hair east or west of the
    // meridian; just east of Greenwich the 32-bit degree factor gives
    // -1.3e-5 instead of 360 (as on DOS).
    double fromMeridian = std::remainder(g.longitude - (offset == 0 ? 360.0 : 270.0), 360.0);
    EXPECT_NEAR(fromMeridian, 0, 0.01) << offset;
    EXPECT_GT(g.longitude, -2e-5);
    EXPECT_LE(g.longitude, 360);
    EXPECT_NEAR(g.latitude, 0, 1e-3);
  }
}

TEST(TrackPoint, GeostationarySatelliteStandsStill) {
  EngineConstants c;
  ElementRecord geo = elements(0, 0, 0, 0, 0, 1.0027379);
  float subLongitude = pointAt(geo, geo.epochDay, ObserverSite{}).longitude;
  ObserverSite o = engine::setUpObserver(c, station(48, subLongitude + 20));  // 20 degrees west of it
  TrackPoint first = pointAt(geo, geo.epochDay, o);
  // Independent geometry on the same ellipsoid: elevation 31.5835, azimuth
  // 153.8894 degrees, range 38464.65 km (for a = 42164.2 km).
  EXPECT_NEAR(first.elevation, 31.5835, 0.01);
  EXPECT_NEAR(first.azimuth, 153.8894, 0.01);
  EXPECT_NEAR(first.range, 38464.65, 1.5);
  for (double hours = 1; hours <= 24; hours += 1) {
    TrackPoint p = pointAt(geo, geo.epochDay + hours / 24, o);
    // The model's J2 drift of node and perigee moves it by 0.014 degrees per day.
    EXPECT_NEAR(p.longitude, first.longitude, 0.03) << hours;
    EXPECT_NEAR(p.latitude, 0, 1e-3) << hours;
    EXPECT_NEAR(p.azimuth, first.azimuth, 0.05) << hours;
    EXPECT_NEAR(p.elevation, first.elevation, 0.05) << hours;
    EXPECT_NEAR(p.height, 35786, 2) << hours;
  }
}

struct OverheadCase {
  float latitude, westLongitude;
};

// A circular polar orbit laid through the station's zenith at T0.
ElementRecord overheadPass(const ObserverSite& o, double T0) {
  EngineConstants c;
  double theta = engine::siderealAngle(c, T0, kBase1990);
  double rightAscension = std::atan2(o.Ys, o.Xs) + theta;
  double geocentricLat = std::atan2(o.Zs, std::hypot(o.Xs, o.Ys));
  return elements(90, static_cast<float>(rightAscension / kDegree), 0, 0, static_cast<float>(geocentricLat / kDegree),
                  15.0, T0);
}

TEST(TrackPoint, PolarOrbitOverTheStationReachesTheZenith) {
  EngineConstants c;
  const OverheadCase cases[] = {{0, 0}, {45, 10}, {-33.9f, 341.6f}, {70, 200}};
  for (const OverheadCase& k : cases) {
    ObserverSite o = engine::setUpObserver(c, station(k.latitude, k.westLongitude));
    double T0 = 100.4;
    ElementRecord e = overheadPass(o, T0);
    float best = -90;
    for (int s = -100; s <= 100; ++s) best = std::fmax(best, pointAt(e, T0 + s / 864000.0, o).elevation);
    // The geocentric direction differs from the geodetic zenith by up to 0.19 degrees.
    EXPECT_GT(best, 89.75f) << k.latitude;
    TrackPoint top = pointAt(e, T0, o);
    EXPECT_NEAR(top.range, top.radius - std::sqrt(o.Xs * o.Xs + o.Ys * o.Ys + o.Zs * o.Zs), 0.5);
  }
}

TEST(TrackPoint, RangeRateAndDopplerChangeSignAtClosestApproach) {
  EngineConstants c;
  ObserverSite o = engine::setUpObserver(c, station(45, 10));
  double T0 = 100.4;
  ElementRecord e = overheadPass(o, T0);
  engine::RangeRateMemory memory;
  const double step = 10.0 / 86400.0;
  float closestRange = 1e9;
  int closestStep = 0;
  std::vector<TrackPoint> points;
  for (int s = -30; s <= 30; ++s) {
    double T = T0 + s * step;
    TrackPoint p = pointAt(e, T, o);
    engine::addRangeRate(c, p, memory, T, e.beaconFreq);
    points.push_back(p);
    if (p.range < closestRange) closestRange = p.range, closestStep = s;
  }
  EXPECT_LE(std::abs(closestStep), 1);
  for (std::size_t i = 1; i < points.size(); ++i) {  // the first point compares with the empty memory
    int s = static_cast<int>(i) - 30;
    if (s <= closestStep - 1) {
      EXPECT_LT(points[i].rangeRate, 0) << s;
      EXPECT_GT(points[i].doppler, 0) << s;
    }
    if (s >= closestStep + 1) {
      EXPECT_GT(points[i].rangeRate, 0) << s;
      EXPECT_LT(points[i].doppler, 0) << s;
    }
  }
  // Far from the station a low satellite moves at about 7.4 km/s, up to
  // that much along the line of sight: 145.8 MHz shifts by at most 3.6 kHz.
  EXPECT_LT(std::fabs(points[1].rangeRate), 7.5f);
  EXPECT_LT(std::fabs(points[1].doppler), 3700);
}

TEST(RangeRate, StepsAndTheSameInstantMarker) {
  engine::RangeRateMemory m;
  EXPECT_NEAR(engine::rangeRateStep(m, 1.0, 1000), 1000.0 / 86400.0, 1e-7);  // from 0 km at T = 0
  EXPECT_EQ(engine::rangeRateStep(m, 1.0, 1000), engine::kSameInstantRangeRate);
  EXPECT_EQ(engine::kSameInstantRangeRate, -9e9f);
  EXPECT_NEAR(engine::rangeRateStep(m, 1.0 + 10 / 86400.0, 990), -1.0, 1e-5);
  EXPECT_EQ(m.range, 990);
  EXPECT_EQ(m.instant, 1.0 + 10 / 86400.0);
  EXPECT_NEAR(engine::rangeRateStep(m, 1.0, 1000), -1.0, 1e-5);  // backwards in time too
}

TEST(Doppler, FirstOrderShift) {
  EngineConstants c;
  const struct {
    float mhz, rate, hz;
  } cases[] = {
      {145.8f, -1, 486.337f},
      {145.8f, 1, -486.337f},
      {435, -7, 10157.03f},
      {145.8f, 0, 0},
  };
  for (const auto& k : cases) EXPECT_NEAR(engine::dopplerShift(c, k.mhz, k.rate), k.hz, 0.01) << k.mhz;
}

}  // namespace
