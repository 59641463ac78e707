// SPDX-License-Identifier: GPL-3.0-or-later
// Element sets from anywhere in the space the readers let through: SGP4
// either gives a finite state or says why not; it never reports success
// with a state that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sgp4/propagator.h"

namespace {

TEST(Sgp4Robustness, EveryStateIsFiniteOrAnError) {
  std::mt19937_64 random(20060821);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int refused = 0;
  for (int k = 0; k < 20000; ++k) {
    elements::ElementSet e;
    e.epochYear = 1980 + static_cast<int>(unit(random) * 60);
    e.epochDay = 1.0 + unit(random) * 365.0;
    e.inclination = unit(random) * 180.0;
    e.raan = unit(random) * 360.0;
    e.argPerigee = unit(random) * 360.0;
    e.meanAnomaly = unit(random) * 360.0;
    e.eccentricity = unit(random) < 0.1 ? unit(random) * 0.9999 : unit(random) * 0.1;
    e.meanMotion = std::pow(10.0, -2.0 + unit(random) * 3.5);  // 0.01 to 30 revolutions a day
    e.bstar = (unit(random) - 0.5) * 2e-2;
    sgp4::Satellite s = sgp4::initialise(e);
    refused += s.error != sgp4::Error::none;
    for (double minutes : {-1440.0, 0.0, 90.0, 1440.0, 14400.0, 144000.0}) {
      sgp4::State st = sgp4::propagate(s, minutes);
      if (st.error != sgp4::Error::none) continue;
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::isfinite(st.positionKm[i]) && std::isfinite(st.velocityKmPerS[i]))
            << "n " << e.meanMotion << " e " << e.eccentricity << " i " << e.inclination << " bstar " << e.bstar
            << " at " << minutes << " min";
      }
    }
  }
  EXPECT_GT(refused, 0);  // the space holds hopeless sets too
}

TEST(Sgp4Robustness, ImpossibleElementsAreRefusedAtOnce) {
  struct Row {
    double eccentricity, meanMotion;
    sgp4::Error error;
  } rows[] = {
      {1.0, 15.0, sgp4::Error::meanEccentricity},
      {1.5, 15.0, sgp4::Error::meanEccentricity},
      {0.001, 0.0, sgp4::Error::meanMotion},
      {0.001, -1.0, sgp4::Error::meanMotion},
      {0.001, NAN, sgp4::Error::meanMotion},
      {0.001, 40.0, sgp4::Error::decayed},  // a semi-major axis inside the Earth
  };
  for (const Row& r : rows) {
    elements::ElementSet e;
    e.epochYear = 2018;
    e.epochDay = 20.5;
    e.inclination = 51.6;
    e.eccentricity = r.eccentricity;
    e.meanMotion = r.meanMotion;
    sgp4::Satellite s = sgp4::initialise(e);
    EXPECT_EQ(static_cast<int>(s.error), static_cast<int>(r.error)) << r.eccentricity << " " << r.meanMotion;
    EXPECT_NE(sgp4::propagate(s, 10.0).error, sgp4::Error::none);
  }
}

TEST(ResonanceMemo, GivesTheNumbersOfTheIntegrationFromEpoch) {
  // The 12-hour Molniya 2-14 and a geostationary set, at times forward,
  // back, across the epoch and far away, in one memo each.
  elements::ElementSet molniya;
  molniya.epochYear = 2006;
  molniya.epochDay = 176.33215444;
  molniya.inclination = 64.1586;
  molniya.raan = 279.0717;
  molniya.eccentricity = 0.6877146;
  molniya.argPerigee = 264.7651;
  molniya.meanAnomaly = 20.2257;
  molniya.meanMotion = 2.00491383;
  molniya.bstar = 0.11873e-3;
  elements::ElementSet geo = molniya;
  geo.inclination = 0.05;
  geo.eccentricity = 0.0002;
  geo.meanMotion = 1.0027;
  for (const elements::ElementSet& e : {molniya, geo}) {
    sgp4::Satellite s = sgp4::initialise(e);
    ASSERT_TRUE(s.deep);
    ASSERT_NE(s.deep->resonance, 0);
    sgp4::ResonanceMemo memo;
    for (double t : {10.0, 700.0, 721.0, 5000.0, 4999.5, 3000.0, -30.0, -2000.0, -1999.0, 400000.0, 400001.0}) {
      sgp4::State a = sgp4::propagate(s, t), b = sgp4::propagate(s, t, &memo);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.positionKm[i], b.positionKm[i]) << t;
        EXPECT_EQ(a.velocityKmPerS[i], b.velocityKmPerS[i]) << t;
      }
    }
  }
}

}  // namespace
