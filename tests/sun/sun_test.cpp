// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun's apparent direction against astropy's for dates from 2000 to
// 2021, its table against the direct computation, and the umbra's geometry
// on points whose answer the cone of the two spheres gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "reference.h"
#include "sun/sun.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcsec = kDeg / 3600.0;

double norm(const sun::Vector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angleBetween(const sun::Vector& a, const sun::Vector& b) {
  sun::Vector c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(norm(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

sgp4::Station station() {
  const sun_test::Reference& r = sun_test::reference();
  return {r.latitudeDeg, r.eastLongitudeDeg, r.heightKm};
}

TEST(SunTeme, DirectionAgreesWithAstropy) {
  // astropy: IAU 2006/2000A and the CIO, then TEME by GMST 1982; here IAU
  // 1976/1980 and the equation of the equinoxes. Both from eraEpv00, so
  // what differs is the frames (tens of milliarcseconds); without
  // aberration (20 arcsec) or with the equation of the equinoxes turned
  // the wrong way (up to 32 arcsec) this fails.
  ASSERT_EQ(sun_test::reference().suns.size(), 7u);
  double worst = 0, worstDec = 0, worstKm = 0;
  for (const sun_test::SunRow& row : sun_test::reference().suns) {
    sun::Vector teme = sun::sunTemeKm(row.unix);
    double off = angleBetween(teme, row.unitTeme);
    worst = std::max(worst, off);
    EXPECT_LT(off, 1.0 * kArcsec) << "at " << row.unix;
    // The declination of date is the same in TEME and in the true frame.
    double dec = std::asin(teme[2] / norm(teme)) / kDeg;
    EXPECT_NEAR(dec, row.declinationDeg, 1.0 / 3600.0) << "at " << row.unix;
    worstDec = std::max(worstDec, std::fabs(dec - row.declinationDeg) * 3600.0);
    worstKm = std::max(worstKm, std::fabs(norm(teme) - row.distanceKm));
    // The distance: astropy's differs by under 10 km (1e-7 of it; it moves
    // the umbra's apex by 100 m).
    EXPECT_NEAR(norm(teme), row.distanceKm, 10.0) << "at " << row.unix;
  }
  std::printf("worst against astropy: TEME direction %.3f arcsec, declination %.3f arcsec, distance %.1f km\n",
              worst / kArcsec, worstDec, worstKm);
}

TEST(SunElevation, AtTheStationAgreesWithAstropy) {
  // astropy with the real UT1 and polar motion; here UT1 = UTC (up to
  // 0.9 s, 0.004 degrees of the Earth's turn) and no polar motion.
  double worstEl = 0, worstAz = 0;
  for (const sun_test::SunRow& row : sun_test::reference().suns) {
    sgp4::Observer o = sgp4::observerAt(station());
    sun::Vector s = sun::sunEarthFixedKm(row.unix);
    EXPECT_NEAR(sun::sunElevationDeg(o, s), row.elevationDeg, 0.01) << "at " << row.unix;
    EXPECT_NEAR(sun::sunElevationDeg(station(), row.unix), row.elevationDeg, 0.01) << "at " << row.unix;
    sgp4::EarthFixed e;
    e.positionKm = s;
    double dAz = std::remainder(sgp4::lookAngles(e, o).azimuthDeg - row.azimuthDeg, 360.0);
    EXPECT_LT(std::fabs(dAz) * std::cos(row.elevationDeg * kDeg), 0.01) << "at " << row.unix;
    worstEl = std::max(worstEl, std::fabs(sun::sunElevationDeg(o, s) - row.elevationDeg));
    worstAz = std::max(worstAz, std::fabs(dAz) * std::cos(row.elevationDeg * kDeg));
  }
  std::printf("worst elevation %.4f deg, azimuth across the sky %.4f deg\n", worstEl, worstAz);
}

TEST(SunTable, FollowsTheDirectComputation) {
  double start = 1517184000;  // 2018-01-29T00:00Z
  sun::SunTable table = sun::sunTableOver(start, start + 2 * 86400);
  EXPECT_EQ(table.temeKm.size(), 49u);
  double worst = 0;
  for (double t = start - 600; t <= start + 2 * 86400 + 600; t += 977) {
    sun::Vector a = sun::sunEarthFixedKm(table, t), b = sun::sunEarthFixedKm(t);
    worst = std::max(worst, angleBetween(a, b));
    EXPECT_NEAR(norm(a), norm(b), 1.0);  // the Moon bends the distance by some 0.2 km an hour
  }
  EXPECT_LT(worst, 0.01 * kArcsec);
  // At a node and outside the table, exactly the direct value.
  EXPECT_EQ(sun::sunEarthFixedKm(table, start + 3600), sun::sunEarthFixedKm(start + 3600));
  EXPECT_EQ(sun::sunEarthFixedKm(table, start - 1), sun::sunEarthFixedKm(start - 1));
}

TEST(SunEarthFixed, IsTheTemeSunTurnedByTheSiderealTime) {
  // The Earth-fixed Sun goes round the pole westwards once a solar day:
  // 15.04 degrees an hour of the Earth's turn less the Sun's 0.04 eastwards.
  double t = 1521562500;  // the March equinox of 2018, 16:15 UTC
  sun::Vector a = sun::sunEarthFixedKm(t), b = sun::sunEarthFixedKm(t + 3600);
  double lonA = std::atan2(a[1], a[0]) / kDeg, lonB = std::atan2(b[1], b[0]) / kDeg;
  EXPECT_NEAR(std::remainder(lonB - lonA, 360.0), -15.0, 0.01);
  // At 16:15 UTC on the equinox, with the equation of time at -7.5
  // minutes, the Sun stands over 61.9 degrees west.
  EXPECT_NEAR(lonA, -61.9, 0.1);
}

// The Sun along +x at 1 au; points at `along` km behind the Earth (on the
// side away from the Sun) and `across` km from the shadow's axis.
struct ConeCase {
  double along, across;
  bool umbra;
};

TEST(UmbraMargin, TheConeOfTheTwoSpheres) {
  const double d = 149597870.7;
  const sun::Vector sunKm = {d, 0, 0};
  const double sinHalf = (sun::kSunRadiusKm - sun::kEarthRadiusKm) / d;
  const double apexKm = sun::kEarthRadiusKm / sinHalf;  // about 1.384e6 km behind the Earth
  const ConeCase cases[] = {
      {-7000, 0, false},          // between the Earth and the Sun
      {7000, 0, true},            // straight behind, low
      {0, 7000, false},           // over the terminator
      {1.0e6, 0, true},           // far behind, still inside the cone
      {apexKm + 1000, 0, false},  // beyond the apex: the antumbra, an annular eclipse
      {42164, 6000, true},        // geostationary height, near the axis
      {42164, 7000, false},       // and outside the cone there
      {0, 0, true},               // the Earth's centre
  };
  for (const ConeCase& c : cases)
    EXPECT_EQ(sun::inUmbra({-c.along, c.across, 0}, sunKm), c.umbra) << c.along << " " << c.across;
  // The surface is the cone of apex apexKm and half-angle asin(sinHalf),
  // to a metre.
  for (double along : {500.0, 2000.0, 36000.0, 400000.0, 1.2e6}) {
    double edge = (apexKm - along) * std::tan(std::asin(sinHalf));
    EXPECT_LT(sun::umbraMarginRad({-along, edge - 0.001, 0}, sunKm), 0.0) << along;
    EXPECT_GT(sun::umbraMarginRad({-along, edge + 0.001, 0}, sunKm), 0.0) << along;
  }
  EXPECT_LT(sun::umbraMarginRad({-(apexKm - 1), 0, 0}, sunKm), 0.0);
  EXPECT_GT(sun::umbraMarginRad({-(apexKm + 1), 0, 0}, sunKm), 0.0);
}

}  // namespace
