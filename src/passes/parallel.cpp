// SPDX-License-Identifier: GPL-3.0-or-later
#include "passes/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace passes {

namespace {

constexpr std::chrono::milliseconds kReportPeriod{100};

// One satellite's search between blocks: where it goes on, and the passes
// it found that rise after the block handed out last.
struct Searching {
  SearchPiece piece;
  std::vector<Pass> held;
  SatelliteSummary summary;
  bool upThroughout = false;  // its first pass is up at the span's start and end
};

// Runs `work(i)` for i in [0, count) on `workers` threads (the calling
// thread among them, or reporting progress when asked).
void runOnWorkers(std::size_t count, int workers, const std::function<void(std::size_t)>& work,
                  const std::function<void(std::size_t done)>& tick) {
  std::atomic<std::size_t> next{0}, done{0};
  std::mutex m;
  std::condition_variable finished;
  std::exception_ptr failure;
  auto loop = [&] {
    for (;;) {
      std::size_t i = next.fetch_add(1);
      if (i >= count) break;
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!failure) failure = std::current_exception();
      }
      if (done.fetch_add(1) + 1 == count) {
        std::lock_guard<std::mutex> lock(m);
        finished.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < workers; ++w) pool.emplace_back(loop);
  if (tick) {
    // The caller's thread reports; the workers compute.
    if (workers > 0) pool.emplace_back(loop);
    std::unique_lock<std::mutex> lock(m);
    while (!finished.wait_for(lock, kReportPeriod, [&] { return done.load() >= count; })) {
      lock.unlock();
      tick(done.load());
      lock.lock();
    }
  } else {
    loop();
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

int coreCount() { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<SatelliteSummary> findAllPasses(const std::vector<LookSource>& sources, const Span& span,
                                            float minElevation, int workers, const PassSink& sink,
                                            const ProgressReport& progress, const SunlightContext* sunlight) {
  const std::size_t n = sources.size();
  if (workers < 1) workers = coreCount();
  workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workers), std::max<std::size_t>(n, 1)));
  std::vector<Searching> state(n);
  for (Searching& s : state) s.piece.resumeUnix = span.startUnix;
  const std::int64_t length = std::max<std::int64_t>(0, span.endUnix - span.startUnix + 1);
  const std::size_t blocks = static_cast<std::size_t>((length + kBlockSeconds - 1) / kBlockSeconds);
  const std::size_t total = blocks * n;
  std::vector<ListedPass> ready;
  auto lastReport = std::chrono::steady_clock::now();
  bool stopped = false;          // by the sink
  std::size_t searched = total;  // satellite blocks; fewer when stopped
  for (std::size_t b = 0; b < blocks && !stopped; ++b) {
    const std::int64_t blockEnd = span.startUnix + static_cast<std::int64_t>(b + 1) * kBlockSeconds;
    auto search = [&](std::size_t i) {
      Searching& s = state[i];
      if (s.piece.resumeUnix > span.endUnix || s.piece.resumeUnix >= blockEnd) return;
      s.piece.untilUnix = blockEnd;
      SatellitePasses found = findPassesFrom(sources[i], span, minElevation, s.piece);
      if (found.error != PositionError::none) {
        s.summary.error = found.error;
        s.summary.noPositionFromUnix = found.noPositionFromUnix;
      }
      for (Pass& p : found.passes) {
        if (sunlight) p.sunlight = sunlightOf(sources[i], p, *sunlight);
        s.held.push_back(std::move(p));
      }
    };
    std::function<void(std::size_t)> tick;
    if (progress)
      tick = [&](std::size_t done) {
        progress(b * n + done, total);
        lastReport = std::chrono::steady_clock::now();
      };
    runOnWorkers(n, workers, search, tick);
    // A block shorter than the report's period still counts.
    if (progress && std::chrono::steady_clock::now() - lastReport >= kReportPeriod) tick(n);
    // Every pass that rises before the block's end is known now.
    ready.clear();
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<Pass>& held = state[i].held;
      auto later = std::stable_partition(held.begin(), held.end(), [&](const Pass& p) { return p.aosUnix < blockEnd; });
      for (auto it = held.begin(); it != later; ++it) ready.push_back({i, std::move(*it)});
      held.erase(held.begin(), later);
      if (held.empty()) std::vector<Pass>().swap(held);  // no capacity kept for 30,000 satellites
    }
    std::stable_sort(ready.begin(), ready.end(),
                     [](const ListedPass& a, const ListedPass& b) { return a.pass.aosUnix < b.pass.aosUnix; });
    for (const ListedPass& lp : ready) {
      Searching& s = state[lp.satellite];
      ++s.summary.passes;
      if (s.summary.passes == 1) s.upThroughout = lp.pass.inProgressAtStart && lp.pass.inProgressAtEnd;
      if (sink && !sink(lp)) {
        stopped = true;
        searched = (b + 1) * n;
        break;
      }
    }
  }
  if (progress) progress(searched, total);
  std::vector<SatelliteSummary> out;
  out.reserve(n);
  for (Searching& s : state) {
    s.summary.visibility = s.summary.passes == 0                     ? Visibility::NeverRises
                           : s.summary.passes == 1 && s.upThroughout ? Visibility::NeverSets
                                                                     : Visibility::Passes;
    out.push_back(s.summary);
  }
  return out;
}

}  // namespace passes
