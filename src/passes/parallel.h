// SPDX-License-Identifier: GPL-3.0-or-later
// The pass finder over many satellites on several cores, with the passes
// handed out in time order as soon as no earlier pass can still come.
//
// The span is searched in blocks of time: in each block every satellite's
// search goes on (one satellite at a time per worker) until it has found
// every pass that rises before the block's end; then the passes that rise
// before it are handed out, by AOS and then in the order of the
// satellites, and dropped. So the order is the same for any number of
// workers, and memory holds one block's passes, not the span's.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "passes/pass_finder.h"
#include "passes/sunlight.h"

namespace passes {

// The length of a block, seconds.
constexpr std::int64_t kBlockSeconds = 3 * 3600;

// Called on the calling thread about every 100 ms while the work runs, and
// once at its end: the share done as (done, total) in units of one
// satellite's block. At the end of a run the sink stopped, `done` is what
// was searched, short of `total`.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;

// One pass as handed out: the satellite's place in the list of sources.
struct ListedPass {
  std::size_t satellite = 0;
  Pass pass;
};
// Answers whether the run goes on: false (the output cannot be written)
// stops it at once, with no later pass handed out and no later block
// searched.
using PassSink = std::function<bool(const ListedPass&)>;

// One satellite over the whole span.
struct SatelliteSummary {
  Visibility visibility = Visibility::NeverRises;
  std::size_t passes = 0;
  PositionError error = PositionError::none;  // no position from noPositionFromUnix on
  std::int64_t noPositionFromUnix = 0;
};

// Every pass of every source over the span, handed to `sink` on the
// calling thread in time order (AOS, then the order of `sources`); the
// summary of each source, in their order (of the passes handed out, when
// the sink stopped the run). `workers` < 1 means one per core.
// With `sunlight`, the workers give every pass its Pass::sunlight.
std::vector<SatelliteSummary> findAllPasses(const std::vector<LookSource>& sources, const Span& span,
                                            float minElevation, int workers, const PassSink& sink,
                                            const ProgressReport& progress = {},
                                            const SunlightContext* sunlight = nullptr);

int coreCount();

}  // namespace passes
