// SPDX-License-Identifier: GPL-3.0-or-later
// 30 days at 1-minute steps (43,200 points) for a low orbit: the engine
// alone, and the whole run to SATDATA.TXT with header, pages, rows and
// progress lines. The difference is what the report writing costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/orbit.h"
#include "engine/timebase.h"
#include "platform/headless.h"
#include "prediction/report.h"
#include "prediction/request.h"
#include "support/elements.h"

namespace fs = std::filesystem;

namespace {

using test_support::lowOrbit;

records::GroundStation station() { return test_support::groundStation("DL0XYZ", "Munich", 520, 348.42f, 48.14f); }

prediction::PredictionRequest thirtyDays() {
  prediction::RequestEntries in;
  in.startYear = 1990;
  in.month = 4;
  in.day = 15;
  in.spanHours = 30 * 24;
  in.stepMinutes = 1;
  in.satellite = 1;
  return prediction::requestFrom(in);
}

struct Bench {
  fs::path dir;
  platform::HeadlessPc h;
  state::Vellor v;
  static fs::path makeDir() {
    char tmpl[] = "/tmp/vellor-bench-XXXXXX";
    return ::mkdtemp(tmpl);
  }
  Bench() : dir(makeDir()), h(dir), v(h.pc) {
    v.station = station();
    v.observer = engine::setUpObserver(v.constants, v.station);
    engine::checkSiderealYears(v.siderealTable, 90);
    v.catalogue.entries[0] = lowOrbit();
    v.catalogue.stopSlot = 2;
  }
  ~Bench() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The stepping of the run without any output: orbitAt, trackPointAt, range
// rate and Doppler for every point.
void BM_EngineOnly30DaysAt1Minute(benchmark::State& state) {
  Bench b;
  const prediction::PredictionRequest r = thirtyDays();
  const records::ElementRecord& e = b.v.catalogue.entries[0];
  const engine::EngineConstants& c = b.v.constants;
  const float G0 = engine::siderealBaseFor(b.v.siderealTable, e.epochYear, 0);
  std::int64_t points = 0, visible = 0;
  for (auto _ : state) {
    const engine::ElementTerms terms = engine::elementTermsOf(c, e);
    double T = engine::toEpochScale(r.startDay, r.year, e.epochYear);
    const double end = engine::toEpochScale(r.endDay, r.year, e.epochYear);
    engine::RangeRateMemory memory;
    for (;;) {
      T += r.stepDays;
      engine::OrbitState s = engine::orbitAt(terms, e, T);
      engine::TrackPoint p = engine::trackPointAt(c, e, s, T, G0, b.v.observer);
      p.doppler = engine::dopplerShift(c, e.beaconFreq, engine::rangeRateStep(memory, T, p.range));
      benchmark::DoNotOptimize(p);
      ++points;
      if (p.elevation >= 0) ++visible;
      if (T >= end) break;
    }
  }
  state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(visible), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(points);
}
BENCHMARK(BM_EngineOnly30DaysAt1Minute)->Unit(benchmark::kMillisecond);

// The whole run as the user starts it to the file on drive C, from the
// header block to the closing of the file.
void runToFile(benchmark::State& state, float minimumElevation) {
  Bench b;
  prediction::PredictionRequest r = thirtyDays();
  r.minimumElevation = minimumElevation;
  const fs::path file = b.dir / "SATDATA.TXT";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    // The file is created by the request dialogue before the run starts;
    // the old one is removed first, so that no iteration pays for
    // truncating the previous one.
    state.PauseTiming();
    fs::remove(file);
    prediction::OutputChannel ch = prediction::fileChannel(platform::createOutputFile(file), 'C');
    state.ResumeTiming();
    prediction::runReport(b.v, r, ch);
    state.PauseTiming();
    bytes = fs::file_size(file);
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_RunToFile30DaysAt1Minute(benchmark::State& state) { runToFile(state, 0); }
BENCHMARK(BM_RunToFile30DaysAt1Minute)->Unit(benchmark::kMillisecond);

// Every point written (minimum elevation -90): the writing at its most.
void BM_RunToFileEveryPoint30DaysAt1Minute(benchmark::State& state) { runToFile(state, -90); }
BENCHMARK(BM_RunToFileEveryPoint30DaysAt1Minute)->Unit(benchmark::kMillisecond);

}  // namespace
