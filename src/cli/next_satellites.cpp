// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/next_satellites.h"

#include "cli/command.h"
#include "passes/pass_finder.h"
#include "platform/clock.h"

namespace cli {

// Picks the satellites a run can use, samples them at an instant and steers the rig by them. The
// year is taken once from the start, so a run across New Year keeps the year it began with. Each
// satellite's memo is handed to the sampling and steering calls alike, and as it sits behind a
// pointer it can change even through a const NextSatellite.
std::vector<NextSatellite> nextSatellitesOf(platform::Pc& pc, const NextSources& s,
                                            const records::GroundStation& station, std::int64_t startUnix,
                                            std::ostream& err) {
  const int year = platform::civilFromUnixMs(startUnix * 1000).year;
  std::vector<NextSatellite> out;
  for (passes::LookSource& source : lookSourcesFor({s.engine, s.elements, s.sats, year}, pc, station, err))
    if (source.refused == passes::PositionError::none) out.push_back({std::move(source)});
  if (out.empty()) throw CommandFailure("no element set the engine can use for " + std::to_string(year));
  return out;
}

std::optional<passes::LookSample> sampleOf(const NextSatellite& s, double unixSeconds) {
  passes::LookSample sample = passes::sampleAt(s.source, unixSeconds, s.memo.get());
  if (!sample.hasPosition) return std::nullopt;
  return sample;
}

// The position is sampled first, so without one the rig is not touched and the returned second
// carries only its time and a message.
tracking::SecondOfTracking steerOn(tracking::RigControl& rig, const NextSatellite& s, std::int64_t unixSeconds) {
  const std::optional<passes::LookSample> sample = sampleOf(s, static_cast<double>(unixSeconds));
  if (!sample) {
    tracking::SecondOfTracking none;
    none.unixSeconds = unixSeconds;
    none.messages.push_back(s.source.name + ": no position now");
    return none;
  }
  return tracking::steerOn(rig, s.source, *s.memo, unixSeconds);
}

}  // namespace cli
