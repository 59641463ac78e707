// SPDX-License-Identifier: GPL-3.0-or-later
// elconv's whole run on a prepared bulletin of 20,000 element sets (1.4 MB,
// 1.1 MB of element file), and its two costs beside their old forms in the
// same run: the records written with one write call each against the
// buffered writer, and the lines read a byte at a time against a run at a
// time. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter/elconv.h"
#include "records/element_record.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSets = 20000;

std::string bulletin() {
  std::string text = "- Current NASA Prediction *** \r\n";
  char line[80];
  for (int i = 1; i <= kSets; ++i) {
    text += "SAT" + std::to_string(i) + "\r\n";
    std::snprintf(line, sizeof line, "1 %05dU 88051B   91123.50000000  .00000000  00000-0  00000-0 0  9999\r\n",
                  i % 100000);
    text += line;
    std::snprintf(line, sizeof line, "2 %05d  57.1234 123.4567 0012345 270.1234  10.5678  2.09712345 12349\r\n",
                  i % 100000);
    text += line;
  }
  return text;
}

struct Folder {
  fs::path dir;
  Folder() {
    char tmpl[] = "/tmp/vellor-elconv-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    std::ofstream(dir / "NASADATA.ORB", std::ios::binary) << bulletin();
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_ElconvRun20000Sets(benchmark::State& state) {
  Folder f;
  for (auto _ : state) {
    std::ostringstream out;
    if (converter::runConverter(f.dir, out) != converter::kConverted) state.SkipWithError("elconv failed");
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_ElconvRun20000Sets)->Unit(benchmark::kMillisecond);

// The records of a 20,000-set element file, written as elconv wrote them
// before: one write call per 56-byte record into the temporary, then fsync
// and rename.
void BM_RecordsOneWriteEach(benchmark::State& state) {
  Folder f;
  const records::RecordBytes record = records::terminatorRecord();
  for (auto _ : state) {
    const fs::path tmp = f.dir / ".SATKEPN.DAT.tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int i = 0; i <= kSets; ++i)
      if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
        state.SkipWithError("write");
    ::fsync(fd);
    ::close(fd);
    fs::rename(tmp, f.dir / "SATKEPN.DAT");
  }
}
BENCHMARK(BM_RecordsOneWriteEach)->Unit(benchmark::kMillisecond);

// The same records through the buffered writer of whole-file replacement.
void BM_RecordsBuffered(benchmark::State& state) {
  Folder f;
  const records::RecordBytes record = records::terminatorRecord();
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  for (auto _ : state) {
    platform::ReplacingWriter w = platform::beginReplace(f.dir / "SATKEPN.DAT", false);
    for (int i = 0; i <= kSets; ++i) platform::writeBytes(w, bytes);
    if (!platform::commitReplace(w)) state.SkipWithError("commit");
  }
}
BENCHMARK(BM_RecordsBuffered)->Unit(benchmark::kMillisecond);

// The line reading of before: every byte looked at and appended on its own.
bool readLineByteAtATime(const std::vector<std::uint8_t>& data, std::size_t& pos, std::string& line) {
  line.clear();
  while (line.size() < platform::kLineBufferBytes - 1) {
    if (pos >= data.size() || data[pos] == 26) break;
    char c = static_cast<char>(data[pos++]);
    if (c == '\r' && pos < data.size() && data[pos] == '\n') c = static_cast<char>(data[pos++]);
    line.push_back(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

void BM_LinesByteAtATime(benchmark::State& state) {
  const std::string text = bulletin();
  const std::vector<std::uint8_t> data(text.begin(), text.end());
  for (auto _ : state) {
    std::size_t pos = 0, lines = 0;
    std::string line;
    while (readLineByteAtATime(data, pos, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LinesByteAtATime)->Unit(benchmark::kMillisecond);

void BM_LinesRunAtATime(benchmark::State& state) {
  const std::string text = bulletin();
  for (auto _ : state) {
    platform::TextReader r = platform::textReaderFromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    std::size_t lines = 0;
    std::string line;
    while (platform::readTextLine(r, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LinesRunAtATime)->Unit(benchmark::kMillisecond);

// The console report, with the real time of each benchmark kept for the
// ratios (the median when repetitions are asked for).
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name.empty() || r.aggregate_name == "median")
        seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void ratio(const char* what, const std::string& now, const std::string& before) {
    if (seconds.count(now) && seconds.count(before) && seconds[now] > 0)
      std::printf("%-44s %6.2f times as fast\n", what, seconds[before] / seconds[now]);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.ratio("records: buffered against one write each", "BM_RecordsBuffered", "BM_RecordsOneWriteEach");
  reporter.ratio("lines: a run at a time against byte by byte", "BM_LinesRunAtATime", "BM_LinesByteAtATime");
  benchmark::Shutdown();
  return 0;
}
