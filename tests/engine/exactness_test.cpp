// SPDX-License-Identifier: GPL-3.0-or-later
// Engine results as exact bit patterns. The engine's numbers depend on every
// 32-bit rounding being kept; a compiler that fuses or vectorises one away
// (GCC 12 at -O2 with its SLP vectorizer, for instance) changes these bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/orbit.h"
#include "engine/timebase.h"
#include "support/elements.h"

namespace {

using engine::EngineConstants;
using engine::OrbitState;
using records::ElementRecord;

struct ElementsCase {
  float year;
  double day;
  float inclination, raan, eccentricity, argPerigee, meanAnomaly;
  double meanMotion;
  float epochOrbit;
};

ElementRecord recordOf(const ElementsCase& k) {
  return test_support::elementSet("", k.year, k.day, k.inclination, k.raan, k.eccentricity, k.argPerigee, k.meanAnomaly,
                                  k.meanMotion, k.epochOrbit, 0);
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

struct ExactCase {
  float latitude, westLongitude;
  double height_m;
  ElementsCase elements;
  float currentYear;
  double T;
  float Xs, Ys, Zs;
  float azimuth, elevation, range, radius, height, latitudeOut, longitude, orbitNumber, phase;
};

// A sun-synchronous low orbit, a Molniya-type orbit just before perigee and
// a near-geostationary orbit seen across the turn of 2000.
const ExactCase kExact[] = {
    {52.4f,
     346.3f,
     120,
     {90, 100.5123456789, 98.7f, 123.4f, 0.0012f, 87.6f, 272.5f, 14.21345678, 25001},
     90,
     101.0,
     0x1.d99cdap+11f,
     0x1.cdd16p+9f,
     0x1.3a627cp+12f,
     0x1.f36474p+7f,
     -0x1.977f18p+5f,
     0x1.551d22p+13f,
     0x1.c222dcp+12f,
     0x1.9c026p+9f,
     -0x1.9dbd48p+4f,
     0x1.1b40a2p+6f,
     0x1.86cp+14f,
     0x1.6p+7f},
    {-33.9f,
     341.6f,
     0,
     {90, 102.25, 63.4f, 250.0f, 0.72f, 270.0f, 10.0f, 2.00611, 1234},
     90,
     103.73,
     0x1.3a4838p+12f,
     0x1.a230dcp+10f,
     -0x1.ba276p+11f,
     0x1.4aa888p+7f,
     0x1.2036fep+1f,
     0x1.cebd0ep+11f,
     0x1.d3c1dp+12f,
     0x1.147dp+10f,
     -0x1.ed75cp+5f,
     0x1.464c9p+8f,
     0x1.35p+10f,
     0x1.fep+7f},
    {52.4f,
     346.3f,
     120,
     {0, 1.5, 0.05f, 80.0f, 0.0002f, 10.0f, 300.0f, 1.00273, 3000},
     1,
     366.5,
     0x1.d99cdap+11f,
     0x1.cdd16p+9f,
     0x1.3a627cp+12f,
     0x1.49344p+6f,
     -0x1.ca4626p+3f,
     0x1.522782p+15f,
     0x1.49602cp+15f,
     0x1.178bdap+15f,
     -0x1.0f8368p-5f,
     0x1.ed40e8p+7f,
     0x1.a4cp+11f,
     0x1.a8p+7f},
};

TEST(Exactness, TrackPointsToTheBit) {
  EngineConstants c;
  for (const ExactCase& k : kExact) {
    records::GroundStation g;
    g.latitude = k.latitude;
    g.westLongitude = k.westLongitude;
    g.height = k.height_m;
    engine::ObserverSite o = engine::setUpObserver(c, g);
    EXPECT_EQ(bits(o.Xs), bits(k.Xs));
    EXPECT_EQ(bits(o.Ys), bits(k.Ys));
    EXPECT_EQ(bits(o.Zs), bits(k.Zs));
    ElementRecord e = recordOf(k.elements);
    engine::SiderealTable table;
    ASSERT_TRUE(engine::checkSiderealYears(table, k.currentYear));
    float G0 = engine::siderealBaseFor(table, e.epochYear, 0);
    engine::TrackPoint p = engine::trackPointAt(c, e, engine::orbitAt(c, e, k.T), k.T, G0, o);
    EXPECT_EQ(bits(p.azimuth), bits(k.azimuth)) << p.azimuth;
    EXPECT_EQ(bits(p.elevation), bits(k.elevation)) << p.elevation;
    EXPECT_EQ(bits(p.range), bits(k.range)) << p.range;
    EXPECT_EQ(bits(p.radius), bits(k.radius)) << p.radius;
    EXPECT_EQ(bits(p.height), bits(k.height)) << p.height;
    EXPECT_EQ(bits(p.latitude), bits(k.latitudeOut)) << p.latitude;
    EXPECT_EQ(bits(p.longitude), bits(k.longitude)) << p.longitude;
    EXPECT_EQ(bits(p.orbitNumber), bits(k.orbitNumber)) << p.orbitNumber;
    EXPECT_EQ(bits(p.phase), bits(k.phase)) << p.phase;
  }
}

// orbitAt written out step by step, every element-set term computed at the
// instant, for comparison with the engine's terms computed once.
OrbitState straightforwardOrbitAt(const EngineConstants& c, const ElementRecord& e, double T) {
  OrbitState s;
  float d = static_cast<float>(static_cast<double>(c.pi) / 180.0);
  float twoPi = static_cast<float>(2.0 * static_cast<double>(c.pi));
  double n = e.meanMotion, ecc = e.eccentricity;
  s.a = static_cast<float>(std::pow(static_cast<double>(c.orbitConstant) / (n * n), static_cast<double>(1.0f / 3.0f)));
  s.oneMinusE2 = static_cast<float>(1.0 - ecc * ecc);
  s.rootOneMinusE2 = static_cast<float>(std::sqrt(static_cast<double>(s.oneMinusE2)));
  double kappa0 = static_cast<double>(e.epochOrbit) + static_cast<double>(e.meanAnomaly) / 360.0;
  double ome2 = s.oneMinusE2;
  s.rateFactor = static_cast<float>(
      static_cast<double>(c.secularRateDegPerDay) *
      std::pow(static_cast<double>(c.earthRadiusKm) / s.a, static_cast<double>(c.secularExponent)) / (ome2 * ome2));
  s.sinI = static_cast<float>(std::sin(static_cast<double>(e.inclination) * d));
  s.cosI = static_cast<float>(std::cos(static_cast<double>(e.inclination) * d));
  double dt = T - e.epochDay;
  double ci = s.cosI, si = s.sinI, k = s.rateFactor;
  s.raan = static_cast<float>(static_cast<double>(e.raan) - static_cast<double>(dt) * k * ci);
  s.argPerigee =
      static_cast<float>(static_cast<double>(e.argPerigee) + static_cast<double>(dt) * k * (2.5 * (ci * ci) - 0.5));
  double sO = static_cast<float>(std::sin(static_cast<double>(s.raan) * d));
  double cO = static_cast<float>(std::cos(static_cast<double>(s.raan) * d));
  double sw = static_cast<float>(std::sin(static_cast<double>(s.argPerigee) * d));
  double cw = static_cast<float>(std::cos(static_cast<double>(s.argPerigee) * d));
  s.Px = static_cast<float>(cw * cO - sw * sO * ci);
  s.Py = static_cast<float>(cw * sO + sw * cO * ci);
  s.Pz = static_cast<float>(sw * si);
  s.Qx = static_cast<float>(-sw * cO - cw * sO * ci);
  s.Qy = static_cast<float>(cw * cO * ci - sw * sO);
  s.Qz = static_cast<float>(cw * si);
  s.revolutionCount = n * dt + kappa0;
  s.orbitNumber = static_cast<float>(std::floor(s.revolutionCount));
  float fraction = static_cast<float>(s.revolutionCount - std::floor(s.revolutionCount));
  if (fraction >= 1.0f) fraction = std::nextafter(1.0f, 0.0f);
  s.phase = static_cast<float>(std::floor(256.0 * fraction));
  s.meanAnomaly = static_cast<float>(static_cast<double>(twoPi) * fraction);
  return s;
}

void expectSameBits(const OrbitState& a, const OrbitState& b) {
  static constexpr float OrbitState::*kFields[] = {
      &OrbitState::a,          &OrbitState::oneMinusE2, &OrbitState::rootOneMinusE2,
      &OrbitState::rateFactor, &OrbitState::sinI,       &OrbitState::cosI,
      &OrbitState::raan,       &OrbitState::argPerigee, &OrbitState::Px,
      &OrbitState::Py,         &OrbitState::Pz,         &OrbitState::Qx,
      &OrbitState::Qy,         &OrbitState::Qz,         &OrbitState::orbitNumber,
      &OrbitState::phase,      &OrbitState::meanAnomaly};
  for (std::size_t i = 0; i < std::size(kFields); ++i)
    ASSERT_EQ(bits(a.*kFields[i]), bits(b.*kFields[i])) << "field " << i;
  ASSERT_EQ(std::bit_cast<std::uint64_t>(a.revolutionCount), std::bit_cast<std::uint64_t>(b.revolutionCount));
}

TEST(Exactness, ElementTermsOnceGiveTheSameOrbitStates) {
  EngineConstants c;
  // A spread of element sets over low, medium, high-eccentricity and
  // geostationary orbits, each at many instants over two years.
  std::uint32_t seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / 16777216.0;
  };
  for (int set = 0; set < 400; ++set) {
    ElementRecord e;
    e.epochYear = 90;
    e.epochDay = next(1, 366);
    e.inclination = static_cast<float>(next(0, 180));
    e.raan = static_cast<float>(next(0, 360));
    e.eccentricity = static_cast<float>(set % 4 == 1 ? next(0.5, 0.8) : next(0, 0.05));
    e.argPerigee = static_cast<float>(next(0, 360));
    e.meanAnomaly = static_cast<float>(next(0, 360));
    e.meanMotion = set % 4 == 2 ? next(0.99, 1.01) : next(1.5, 16.5);
    e.epochOrbit = static_cast<float>(std::floor(next(0, 60000)));
    engine::ElementTerms terms = engine::elementTermsOf(c, e);
    for (int step = 0; step < 200; ++step) {
      double T = e.epochDay + next(-30, 700);
      expectSameBits(engine::orbitAt(terms, e, T), straightforwardOrbitAt(c, e, T));
      expectSameBits(engine::orbitAt(c, e, T), straightforwardOrbitAt(c, e, T));
    }
  }
}

}  // namespace
