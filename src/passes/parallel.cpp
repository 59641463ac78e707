#include "passes/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace passes {

int coreCount() { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<SatellitePasses> findAllPasses(const engine::EngineConstants& c,
                                           const std::vector<SatelliteOrbit>& satellites, const engine::ObserverSite& o,
                                           const Span& span, float minElevation, int workers,
                                           const ProgressReport& progress) {
  const std::size_t total = satellites.size();
  std::vector<SatellitePasses> results(total);
  if (workers < 1) workers = coreCount();
  workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workers), std::max<std::size_t>(total, 1)));

  std::atomic<std::size_t> next{0}, done{0};
  std::mutex m;
  std::condition_variable finished;
  std::exception_ptr failure;
  auto work = [&] {
    for (;;) {
      std::size_t i = next.fetch_add(1);
      if (i >= total) break;
      try {
        results[i] = findPasses(c, satellites[i], o, span, minElevation);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!failure) failure = std::current_exception();
      }
      if (done.fetch_add(1) + 1 == total) {
        std::lock_guard<std::mutex> lock(m);
        finished.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < workers; ++w) pool.emplace_back(work);
  if (progress) {
    // The caller's thread reports; the workers compute.
    pool.emplace_back(work);
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load() >= total; });
      const bool all = done.load() >= total;
      lock.unlock();
      progress(done.load(), total);  // the last report is always the whole
      lock.lock();
      if (all) break;
    }
  } else {
    work();
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return results;
}

}  // namespace passes
