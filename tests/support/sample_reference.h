// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of vellor on the sample's ISS and station (sample/SATKEPN.DAT,
// sample/SATBODN.DAT of the source tree), as a test's own reference: look
// angles and ranges at a Unix second, and the range rate from them.
#pragma once
#include <cstdint>

#include "engine/orbit.h"
#include "passes/pass_finder.h"

namespace test_support {

struct Reference {
  engine::EngineConstants c;
  passes::SatelliteOrbit orbit;
  engine::ObserverSite observer;
  Reference();
  engine::TrackPoint at(std::int64_t t) const;
  // A plain central difference of the range over +-30 s, km/s: the check of
  // the fitted range rate.
  double rangeRate(std::int64_t t) const;
  // How far the check itself may be off, km/s: 0.05 plus the engine's
  // largest one-second step of the range beyond the mean change, over the
  // 60 s (with 32-bit revolution counts the satellite moves in steps, and a
  // step at either end of the baseline moves the difference by step / 60 s).
  double rangeRateSlack(std::int64_t t) const;
};

}  // namespace test_support
