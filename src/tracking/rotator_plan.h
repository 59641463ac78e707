// SPDX-License-Identifier: GPL-3.0-or-later
// The turn of a rotator for a whole pass, chosen at AOS from the pass's
// azimuths and the rotator's travel, so that it never swings around in the
// middle of a pass it could have followed, and crosses its stop at most
// once when it must.
//
// Azimuths are degrees clockwise from north (0 to 360 from the sky; the
// rotator's own may run below 0 or past 360 on a rotator with overlap),
// elevations degrees above the horizon (up to 180 on a rotator that can
// point past the zenith).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tracking {

struct RotatorTravel {
  double minAzimuthDeg = 0, maxAzimuthDeg = 360;
  double minElevationDeg = 0, maxElevationDeg = 90;
};

enum class PassTurn {
  Within,     // the whole pass inside the azimuth travel, one turn throughout
  Flipped,    // azimuth + 180, elevation 180 - el: the pass never reaches the stop
  CrossOnce,  // the stop is crossed once, at `crossingIndex`
};

struct RotatorPlan {
  PassTurn turn = PassTurn::Within;
  // The rotator's azimuths of the pass (degrees, inside the travel) before
  // the crossing and after it (the same unless CrossOnce): each sample is
  // commanded at the copy of its azimuth (az + 360 k) inside its run's range.
  double beforeLowDeg = 0, beforeHighDeg = 0, afterLowDeg = 0, afterHighDeg = 0;
  std::size_t crossingIndex = 0;  // the first sample of the run after the crossing
};

struct PassPoint {
  double azimuthDeg = 0;    // 0 to 360
  double elevationDeg = 0;  // 0 to 90
};

// The plan for a pass given as samples in time order (a second or a few apart).
RotatorPlan planPass(const std::vector<PassPoint>& pass, const RotatorTravel& travel);

struct RotatorPosition {
  double azimuthDeg = 0, elevationDeg = 0;
};

// Where the rotator points for sample `index` of the planned pass (the
// position of a sample between two is that of either; the caller passes
// the index of the second it commands). The values are inside the travel.
RotatorPosition positionFor(const RotatorPlan& plan, std::size_t index, const PassPoint& p,
                            const RotatorTravel& travel);

// One line for the operator at AOS: how the pass is turned.
std::string describePlan(const RotatorPlan& plan, const std::vector<PassPoint>& pass);

}  // namespace tracking
