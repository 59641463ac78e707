// SPDX-License-Identifier: GPL-3.0-or-later
// Earth-fixed frame and look angles, on geometry whose answer is known
// without any propagation.
#include <gtest/gtest.h>

#include <cmath>

#include "sgp4/look_angles.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

TEST(Gmst1982, AtJ2000IsTheFormulasConstantTerm) {
  // 67310.54841 s of sidereal time = 280.46061837 degrees at 2000-01-01 12h UT1.
  EXPECT_NEAR(sgp4::gmst1982(2451545.0, 0.0) / kDeg, 280.46061837, 1e-8);
  // One UT1 day later the Earth has turned 360.98564736629 degrees.
  EXPECT_NEAR(sgp4::gmst1982(2451545.0, 1.0) / kDeg, 280.46061837 + 0.98564736629, 1e-7);
}

TEST(JulianDay, OfYearStart) {
  EXPECT_DOUBLE_EQ(sgp4::julianDayOfYearStart(2000), 2451543.5);  // 0 January 2000, 0h
  EXPECT_DOUBLE_EQ(sgp4::julianDayOfYearStart(1980), 2444238.5);
  EXPECT_DOUBLE_EQ(sgp4::julianDayOfYearStart(2024) + 60, 2460369.5);  // 29 February 2024 (leap)
}

// A point fixed in the Earth frame `heightKm` above the station, moved by
// `northKm` and `eastKm` along the station's horizon.
sgp4::EarthFixed pointAbove(const sgp4::Observer& o, double upKm, double northKm, double eastKm) {
  sgp4::Vector up{o.cosLat * o.cosLon, o.cosLat * o.sinLon, o.sinLat};
  sgp4::Vector north{-o.sinLat * o.cosLon, -o.sinLat * o.sinLon, o.cosLat};
  sgp4::Vector east{-o.sinLon, o.cosLon, 0.0};
  sgp4::EarthFixed p;
  for (int i = 0; i < 3; ++i) p.positionKm[i] = o.positionKm[i] + upKm * up[i] + northKm * north[i] + eastKm * east[i];
  return p;
}

TEST(LookAngles, DirectionsOnTheHorizonFrame) {
  sgp4::Observer o = sgp4::observerAt({52.5, 13.4, 0.034});
  struct Row {
    double up, north, east, azimuth, elevation;
  } rows[] = {
      {500, 0, 0, 0, 90},
      {0, 1000, 0, 0, 0},
      {0, 0, 1000, 90, 0},
      {0, -1000, 0, 180, 0},
      {0, 0, -1000, 270, 0},
      {1000, 1000, 0, 0, 45},
      {0, 1000, -1, 360 - 0.0572958, 0},
  };
  for (const Row& r : rows) {
    sgp4::LookAngles a = sgp4::lookAngles(pointAbove(o, r.up, r.north, r.east), o);
    if (r.elevation < 89.0) {  // the azimuth of the zenith is no direction
      EXPECT_NEAR(a.azimuthDeg, r.azimuth, 1e-6) << r.north << " " << r.east;
    }
    EXPECT_NEAR(a.elevationDeg, r.elevation, 1e-6);
    EXPECT_NEAR(a.rangeKm, std::sqrt(r.up * r.up + r.north * r.north + r.east * r.east), 1e-9);
  }
}

TEST(LookAngles, StationOnTheEllipsoid) {
  // WGS-84: the equator at 6378.137 km, the pole at 6356.752 km.
  EXPECT_NEAR(sgp4::observerAt({0, 0, 0}).positionKm[0], 6378.137, 1e-9);
  EXPECT_NEAR(sgp4::observerAt({90, 0, 0}).positionKm[2], 6356.752314, 1e-6);
  EXPECT_NEAR(sgp4::observerAt({0, 90, 1}).positionKm[1], 6379.137, 1e-9);
}

TEST(LookAngles, RangeRateOfARecedingPoint) {
  sgp4::Observer o = sgp4::observerAt({10, -60, 0});
  sgp4::EarthFixed p = pointAbove(o, 800, 300, 0);
  double norm = std::sqrt(800.0 * 800.0 + 300.0 * 300.0);
  // moving 7 km/s straight away from the station
  for (int i = 0; i < 3; ++i) p.velocityKmPerS[i] = 7.0 * (p.positionKm[i] - o.positionKm[i]) / norm;
  EXPECT_NEAR(sgp4::lookAngles(p, o).rangeRateKmPerS, 7.0, 1e-9);
}

TEST(TemeToEarthFixed, PointOnTheInertialXAxisTurnsBackByGmst) {
  sgp4::State s;
  s.positionKm = {7000, 0, 0};
  s.velocityKmPerS = {0, 7.5, 0};
  double g = sgp4::gmst1982(2451545.0, 0.25);
  sgp4::EarthFixed e = sgp4::temeToEarthFixed(s, 2451545.0, 0.25);
  EXPECT_NEAR(std::atan2(e.positionKm[1], e.positionKm[0]), -g + (g > M_PI ? 2 * M_PI : 0), 1e-12);
  // Relative to the turning Earth the speed drops by omega * r.
  double speed = std::hypot(e.velocityKmPerS[0], e.velocityKmPerS[1]);
  EXPECT_NEAR(speed, 7.5 - 7.292115146706979e-5 * 7000, 1e-9);
}

TEST(Geodetic, RoundTripsTheStationPositions) {
  struct Row {
    double lat, lon, heightKm;
  } rows[] = {
      {48.15, 11.58, 0.52}, {-33.9, 151.2, 400.0}, {89.99, -45.0, 35786.0}, {0.0, 180.0, 0.0}, {-89.5, 10.0, 800.0}};
  for (const Row& r : rows) {
    sgp4::Geodetic g = sgp4::geodeticOf(sgp4::observerAt({r.lat, r.lon, r.heightKm}).positionKm);
    EXPECT_NEAR(g.latitudeDeg, r.lat, 1e-9);
    EXPECT_NEAR(std::fmod(g.eastLongitudeDeg - r.lon + 540.0, 360.0) - 180.0, 0.0, 1e-9);
    EXPECT_NEAR(g.heightKm, r.heightKm, 1e-6);
  }
}

}  // namespace
