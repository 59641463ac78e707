// SPDX-License-Identifier: GPL-3.0-or-later
// Track points per second of the orbit engine (orbitAt then trackPointAt),
// and a year of one-minute steps as the prediction run makes them.
#include <benchmark/benchmark.h>

#include "engine/orbit.h"
#include "engine/timebase.h"
#include "support/elements.h"

namespace {

records::ElementRecord lowOrbit() {  // a sun-synchronous orbit near 800 km
  return test_support::elementSet("", 90, 100.51234, 98.7f, 123.4f, 0.0012f, 87.6f, 272.5f, 14.21345678, 25001,
                                  145.825f);
}

records::ElementRecord highEccentricity() {  // a Molniya-type orbit
  records::ElementRecord e = lowOrbit();
  e.inclination = 63.4f;
  e.eccentricity = 0.72f;
  e.argPerigee = 270;
  e.meanMotion = 2.00611;
  e.epochOrbit = 1234;
  return e;
}

struct Setup {
  engine::EngineConstants c;
  engine::ObserverSite o;
  float base = 0;
};

Setup setup() {
  Setup s;
  records::GroundStation g;
  g.latitude = 52.4f;
  g.westLongitude = 346.3f;
  g.height = 120;
  s.o = engine::setUpObserver(s.c, g);
  engine::SiderealTable table;
  engine::checkSiderealYears(table, 90);
  s.base = engine::siderealBaseFor(table, 90, 0);
  return s;
}

void trackPoints(benchmark::State& state, const records::ElementRecord& e, bool termsOnce) {
  Setup s = setup();
  engine::ElementTerms terms = engine::elementTermsOf(s.c, e);
  const double step = 1.0 / 1440.0;  // one minute, days
  double T = e.epochDay;
  for (auto _ : state) {
    engine::OrbitState orbit = termsOnce ? engine::orbitAt(terms, e, T) : engine::orbitAt(s.c, e, T);
    engine::TrackPoint p = engine::trackPointAt(s.c, e, orbit, T, s.base, s.o);
    benchmark::DoNotOptimize(p);
    T += step;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LowOrbit(benchmark::State& state) { trackPoints(state, lowOrbit(), true); }
void BM_LowOrbitTermsEachPoint(benchmark::State& state) { trackPoints(state, lowOrbit(), false); }
void BM_HighEccentricity(benchmark::State& state) { trackPoints(state, highEccentricity(), true); }
void BM_HighEccentricityTermsEachPoint(benchmark::State& state) { trackPoints(state, highEccentricity(), false); }

// One year of one-minute steps, T = start + k * step, with range rate and
// Doppler shift at every point, as the prediction run computes them.
void BM_YearOfMinutes(benchmark::State& state) {
  Setup s = setup();
  records::ElementRecord e = lowOrbit();
  const double start = e.epochDay;
  const double step = 1.0 / 1440.0;
  constexpr int kMinutesPerYear = 365 * 1440;
  for (auto _ : state) {
    engine::ElementTerms terms = engine::elementTermsOf(s.c, e);
    engine::RangeRateMemory memory;
    int visible = 0;
    for (int k = 0; k < kMinutesPerYear; ++k) {
      double T = start + k * step;
      engine::TrackPoint p = engine::trackPointAt(s.c, e, engine::orbitAt(terms, e, T), T, s.base, s.o);
      engine::addRangeRate(s.c, p, memory, T, e.beaconFreq);
      visible += p.elevation >= 0;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kMinutesPerYear);
}

BENCHMARK(BM_LowOrbit);
BENCHMARK(BM_LowOrbitTermsEachPoint);
BENCHMARK(BM_HighEccentricity);
BENCHMARK(BM_HighEccentricityTermsEachPoint);
BENCHMARK(BM_YearOfMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
