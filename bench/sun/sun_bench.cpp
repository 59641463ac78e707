// SPDX-License-Identifier: GPL-3.0-or-later
// What the Sun costs a pass list: the Sun itself (ERFA's series), a look-up
// in the table a run makes, the umbra's margin, and the sunlight of whole
// passes of the ISS over Munich (SGP4 positions included), with the
// positions a pass takes as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "elements/tle.h"
#include "sgp4/look_angles.h"
#include "sun/pass_sunlight.h"

namespace {

constexpr double kStart = 1517184000;  // 2018-01-29T00:00Z
constexpr double kPi = 3.14159265358979323846;

struct Fixture {
  sgp4::Satellite satellite;
  double epochUnix = 0;
  sun::OrbitShape shape;
  sgp4::Observer munich = sgp4::observerAt({48.15, 11.58, 0.52});
  struct Window {
    double aos, tca, los;
  };
  std::vector<Window> passes;  // two days of passes, from a scan of every second
};

sun::Vector positionAt(const Fixture& f, double unix) {
  return sgp4::sightingAt(f.satellite, {}, (unix - f.epochUnix) / 60.0).earthFixed.positionKm;
}

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture f;
    elements::TleRead read =
        elements::readTle({"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",
                           "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614", "ISS"},
                          true);
    f.satellite = sgp4::initialise(*read.set);
    f.epochUnix = (f.satellite.epochJulianDay - 2440587.5 + f.satellite.epochDayFraction) * 86400.0;
    double n = read.set->meanMotion * 2.0 * kPi / 86400.0;
    f.shape = {std::cbrt(398600.8 / (n * n)) * (1.0 - read.set->eccentricity), read.set->eccentricity};
    bool up = false;
    Fixture::Window w{};
    double best = -90;
    for (double t = kStart; t < kStart + 2 * 86400; t += 1) {
      double el = sgp4::sightingAt(f.satellite, f.munich, (t - f.epochUnix) / 60.0).look.elevationDeg;
      if (el >= 0 && !up) w = {t, t, t}, best = el, up = true;
      if (el >= 0 && el > best) best = el, w.tca = t;
      if (el < 0 && up) w.los = t - 1, f.passes.push_back(w), up = false;
    }
    return f;
  }();
  return f;
}

void SunTemeDirect(benchmark::State& state) {
  double t = kStart;
  for (auto _ : state) benchmark::DoNotOptimize(sun::sunTemeKm(t += 61.0));
}
BENCHMARK(SunTemeDirect);

void SunFromTable(benchmark::State& state) {
  sun::SunTable table = sun::sunTableOver(kStart, kStart + 7 * 86400);
  double t = kStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sun::sunEarthFixedKm(table, t));
    t = t > kStart + 7 * 86400 ? kStart : t + 61.0;
  }
}
BENCHMARK(SunFromTable);

void SunTableOfAWeek(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sun::sunTableOver(kStart, kStart + 7 * 86400));
}
BENCHMARK(SunTableOfAWeek)->Unit(benchmark::kMillisecond);

void UmbraMargin(benchmark::State& state) {
  sun::Vector s = sun::sunEarthFixedKm(kStart);
  sun::Vector p = {-4000, 5000, 1200};
  for (auto _ : state) {
    benchmark::DoNotOptimize(sun::umbraMarginRad(p, s));
    p[0] += 1e-3;
  }
}
BENCHMARK(UmbraMargin);

// One pass's sunlight, SGP4 positions included; `positions` per pass.
void PassSunlightOfTheIss(benchmark::State& state) {
  const Fixture& f = fixture();
  sun::SunTable table = sun::sunTableOver(kStart, kStart + 2 * 86400);
  std::size_t k = 0, positions = 0, passes = 0;
  sun::PositionAt position = [&](double t) {
    ++positions;
    return positionAt(f, t);
  };
  for (auto _ : state) {
    const Fixture::Window& w = f.passes[k++ % f.passes.size()];
    benchmark::DoNotOptimize(sun::passSunlight(position, f.shape, f.munich, table, w.aos, w.tca, w.los));
    ++passes;
  }
  state.counters["positions"] = static_cast<double>(positions) / static_cast<double>(passes);
}
BENCHMARK(PassSunlightOfTheIss)->Unit(benchmark::kMicrosecond);

// The SGP4 position alone, for scale.
void Sgp4Position(benchmark::State& state) {
  const Fixture& f = fixture();
  double t = kStart;
  for (auto _ : state) benchmark::DoNotOptimize(positionAt(f, t += 7.0));
}
BENCHMARK(Sgp4Position);

}  // namespace

BENCHMARK_MAIN();
