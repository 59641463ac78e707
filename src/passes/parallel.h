// The pass finder over many satellites on several cores: one satellite at a
// time per worker, each result in the satellite's own place, so the answer
// is the same for any number of workers.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "passes/pass_finder.h"

namespace passes {

// Called on the calling thread about every 100 ms while the work runs, and
// once at its end: satellites done, satellites in all.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;

// The passes of every satellite, in the order of `satellites`. `workers` < 1
// means one per core.
std::vector<SatellitePasses> findAllPasses(const engine::EngineConstants& c,
                                           const std::vector<SatelliteOrbit>& satellites, const engine::ObserverSite& o,
                                           const Span& span, float minElevation, int workers,
                                           const ProgressReport& progress = {});

int coreCount();

}  // namespace passes
