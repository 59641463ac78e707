// SPDX-License-Identifier: GPL-3.0-or-later
// Points per second of the SGP4/SDP4 library with look angles (azimuth,
// elevation, range, range rate), single core, on the element sets and times
// of the 2006 verification file, against satellite.js run by nodejs on the
// very same points in the same run.
//
//   build/bench/sgp4/sgp4_bench            (Google Benchmark figures, then the ratio)
//
// The baseline needs satellite.js installed once (pinned in package.json):
//   npm ci --prefix bench/sgp4/satellite_js
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sgp4/look_angles.h"
#include "verification_file.h"

namespace {

struct Job {
  std::vector<sgp4::Satellite> satellites;
  std::vector<std::vector<double>> times;  // minutes since epoch, only those SGP4 propagates
  std::vector<std::pair<std::string, std::string>> lines;
  size_t points = 0;
};

const sgp4::Station kStation{52.4, 13.4, 0.05};

// The element lines as the file has them, cut at column 69 (the span
// follows there), and the times of the span that propagate without error.
Job loadJob() {
  Job job;
  std::ifstream in(std::string(verification::kFolder) + "/SGP4-VER.TLE");
  std::string line, first;
  std::vector<std::pair<std::string, std::string>> raw;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("1 ", 0) == 0) first = line.substr(0, 69);
    if (line.rfind("2 ", 0) == 0 && !first.empty()) raw.emplace_back(first, line.substr(0, 69));
  }
  std::vector<verification::Case> cases =
      verification::readVerificationSets(std::string(verification::kFolder) + "/SGP4-VER.TLE");
  for (size_t i = 0; i < cases.size() && i < raw.size(); ++i) {
    sgp4::Satellite sat = sgp4::initialise(cases[i].set);
    if (sat.error != sgp4::Error::none) continue;
    std::vector<double> times;
    for (double t : verification::spanTimes(cases[i]))
      if (sgp4::propagate(sat, t).error == sgp4::Error::none) times.push_back(t);
    job.points += times.size();
    job.satellites.push_back(sat);
    job.times.push_back(times);
    job.lines.push_back(raw[i]);
  }
  return job;
}

const Job& theJob() {
  static const Job job = loadJob();
  return job;
}

double onePass(const Job& job, const sgp4::Observer& observer) {
  double checksum = 0;
  for (size_t i = 0; i < job.satellites.size(); ++i) {
    sgp4::ResonanceMemo memo;  // as satellite.js keeps its integrator in the satrec
    for (double t : job.times[i]) {
      sgp4::Sighting s = sgp4::sightingAt(job.satellites[i], observer, t, &memo);
      checksum += s.look.azimuthDeg + s.look.elevationDeg + s.look.rangeRateKmPerS;
    }
  }
  return checksum;
}

void BM_VerificationSetsWithLookAngles(benchmark::State& state) {
  const Job& job = theJob();
  sgp4::Observer observer = sgp4::observerAt(kStation);
  for (auto _ : state) benchmark::DoNotOptimize(onePass(job, observer));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * job.points));
}
BENCHMARK(BM_VerificationSetsWithLookAngles)->Unit(benchmark::kMicrosecond);

void BM_InitialiseEverySet(benchmark::State& state) {
  std::vector<verification::Case> cases =
      verification::readVerificationSets(std::string(verification::kFolder) + "/SGP4-VER.TLE");
  for (auto _ : state)
    for (const auto& c : cases) benchmark::DoNotOptimize(sgp4::initialise(c.set));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cases.size()));
}
BENCHMARK(BM_InitialiseEverySet)->Unit(benchmark::kMicrosecond);

constexpr double kMinSeconds = 3.0;

// Both sides timed the same way: whole passes over the points for at
// least kMinSeconds after one warm-up pass.
double ourPointsPerSecond(const Job& job) {
  sgp4::Observer observer = sgp4::observerAt(kStation);
  double checksum = onePass(job, observer);
  size_t points = 0;
  auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  do {
    checksum += onePass(job, observer);
    points += job.points;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < kMinSeconds);
  benchmark::DoNotOptimize(checksum);
  return points / seconds;
}

double satelliteJsPointsPerSecond(const Job& job) {
  std::filesystem::path dir = SATELLITE_JS_DIR;
  if (!std::filesystem::exists(dir / "node_modules" / "satellite.js")) {
    std::printf("satellite.js is not installed: npm ci --prefix %s\n", dir.c_str());
    return 0;
  }
  std::filesystem::path jobFile =
      std::filesystem::temp_directory_path() / ("sgp4_bench_job_" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(jobFile);
    char head[200];
    std::snprintf(head, sizeof head,
                  "{\"minSeconds\": %g, \"station\": {\"latitudeDeg\": %.10g, "
                  "\"eastLongitudeDeg\": %.10g, \"heightKm\": %.10g}, \"sets\": [",
                  kMinSeconds, kStation.latitudeDeg, kStation.eastLongitudeDeg, kStation.heightKm);
    out << head;
    for (size_t i = 0; i < job.satellites.size(); ++i) {
      out << (i ? "," : "") << "{\"line1\": \"" << job.lines[i].first << "\", \"line2\": \"" << job.lines[i].second
          << "\", \"times\": [";
      char buf[40];
      for (size_t k = 0; k < job.times[i].size(); ++k) {
        std::snprintf(buf, sizeof buf, "%s%.17g", k ? "," : "", job.times[i][k]);
        out << buf;
      }
      out << "]}";
    }
    out << "]}\n";
  }
  std::string command = "/usr/bin/node " + (dir / "bench.js").string() + " " + jobFile.string();
  std::string output;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    ::pclose(p);
  }
  std::filesystem::remove(jobFile);
  double points = 0, seconds = 0;
  auto number = [&](const char* key) {
    size_t at = output.find(key);
    return at == std::string::npos ? 0.0 : std::stod(output.substr(at + std::string(key).size()));
  };
  points = number("\"points\":");
  seconds = number("\"seconds\":");
  if (seconds <= 0) {
    std::printf("satellite.js run gave no figures: %s\n", output.c_str());
    return 0;
  }
  return points / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Job& job = theJob();
  std::printf("\n%zu element sets, %zu points a pass, station %.1f N %.1f E\n", job.satellites.size(), job.points,
              kStation.latitudeDeg, kStation.eastLongitudeDeg);
  double ours = ourPointsPerSecond(job);
  std::printf("sgp4 (this library):        %12.0f points per second\n", ours);
  double theirs = satelliteJsPointsPerSecond(job);
  if (theirs > 0) {
    std::printf("satellite.js 5.0.0 on node: %12.0f points per second\n", theirs);
    std::printf("ratio:                      %12.2f times satellite.js\n", ours / theirs);
  }
  return 0;
}
