// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracking/rotator_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace tracking {

namespace {

// The pass's azimuths made continuous: each sample within 180 degrees of the
// one before (the satellite never moves half the sky between two samples).
std::vector<double> unwrapped(const std::vector<PassPoint>& pass, bool flipped) {
  std::vector<double> u;
  u.reserve(pass.size());
  for (const PassPoint& p : pass) {
    double az = std::fmod(p.azimuthDeg + (flipped ? 180.0 : 0.0), 360.0);
    if (az < 0) az += 360.0;
    if (!u.empty()) {
      while (az - u.back() > 180.0) az -= 360.0;
      while (az - u.back() < -180.0) az += 360.0;
    }
    u.push_back(az);
  }
  return u;
}

// The whole turns k that put every azimuth of [lo, hi] + 360 k inside the
// travel, the one nearest the travel's middle first; none when it does not fit.
std::optional<int> turnsThatFit(double lo, double hi, const RotatorTravel& t) {
  constexpr double kSlackDeg = 1e-9;
  std::optional<int> best;
  double bestDistance = std::numeric_limits<double>::max();
  const double middle = (t.minAzimuthDeg + t.maxAzimuthDeg) / 2;
  for (int k = -3; k <= 3; ++k) {
    const double a = lo + 360.0 * k, b = hi + 360.0 * k;
    if (a < t.minAzimuthDeg - kSlackDeg || b > t.maxAzimuthDeg + kSlackDeg) continue;
    const double distance = std::abs((a + b) / 2 - middle);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return best;
}

struct Run {
  double lowDeg = 0, highDeg = 0;  // as commanded
};

// The commanded range of samples [from, to) of the unwrapped azimuths, when a turn fits them in.
std::optional<Run> runThatFits(const std::vector<double>& u, std::size_t from, std::size_t to, const RotatorTravel& t) {
  if (from >= to) return Run{};
  const auto [lo, hi] = std::minmax_element(u.begin() + static_cast<long>(from), u.begin() + static_cast<long>(to));
  std::optional<int> k = turnsThatFit(*lo, *hi, t);
  if (!k) return std::nullopt;
  return Run{*lo + 360.0 * *k, *hi + 360.0 * *k};
}

void setWhole(RotatorPlan& plan, const Run& r) {
  plan.beforeLowDeg = plan.afterLowDeg = r.lowDeg;
  plan.beforeHighDeg = plan.afterHighDeg = r.highDeg;
}

}  // namespace

RotatorPlan planPass(const std::vector<PassPoint>& pass, const RotatorTravel& travel) {
  RotatorPlan plan;
  if (pass.empty()) return plan;
  const std::vector<double> u = unwrapped(pass, false);
  if (std::optional<Run> r = runThatFits(u, 0, u.size(), travel)) {
    setWhole(plan, *r);
    return plan;
  }
  // Past the zenith the same direction is reached from the other side: the
  // pass's azimuths turned half round, which keeps an overhead pass that
  // crosses the stop away from it.
  if (travel.maxElevationDeg >= 180.0) {
    const std::vector<double> f = unwrapped(pass, true);
    if (std::optional<Run> r = runThatFits(f, 0, f.size(), travel)) {
      plan.turn = PassTurn::Flipped;
      setWhole(plan, *r);
      return plan;
    }
  }
  // Once across the stop: of the points where the pass can be split into two
  // runs that each fit, the one where the rotator's swing is shortest.
  plan.turn = PassTurn::CrossOnce;
  double bestSwing = std::numeric_limits<double>::max();
  for (std::size_t i = 1; i < u.size(); ++i) {
    std::optional<Run> before = runThatFits(u, 0, i, travel), after = runThatFits(u, i, u.size(), travel);
    if (!before || !after) continue;
    // The swing: from sample i - 1 as commanded in the first run to sample i in the second.
    const double shiftBefore = before->lowDeg - *std::min_element(u.begin(), u.begin() + static_cast<long>(i));
    const double shiftAfter = after->lowDeg - *std::min_element(u.begin() + static_cast<long>(i), u.end());
    const double swing = std::abs((u[i] + shiftAfter) - (u[i - 1] + shiftBefore));
    if (swing < bestSwing) {
      bestSwing = swing;
      plan.beforeLowDeg = before->lowDeg;
      plan.beforeHighDeg = before->highDeg;
      plan.afterLowDeg = after->lowDeg;
      plan.afterHighDeg = after->highDeg;
      plan.crossingIndex = i;
    }
  }
  return plan;
}

RotatorPosition positionFor(const RotatorPlan& plan, std::size_t index, const PassPoint& p,
                            const RotatorTravel& travel) {
  const bool flipped = plan.turn == PassTurn::Flipped;
  double az = std::fmod(p.azimuthDeg + (flipped ? 180.0 : 0.0), 360.0);
  if (az < 0) az += 360.0;
  const bool after = plan.turn == PassTurn::CrossOnce && index >= plan.crossingIndex;
  const double lo = after ? plan.afterLowDeg : plan.beforeLowDeg, hi = after ? plan.afterHighDeg : plan.beforeHighDeg;
  // The copy of the azimuth inside the run's range, or (a moment a little
  // beyond the planned samples) the one nearest it, kept inside the travel.
  double best = az, nearest = std::numeric_limits<double>::max();
  for (int k = -3; k <= 3; ++k) {
    const double c = az + 360.0 * k;
    const double distance = c < lo ? lo - c : (c > hi ? c - hi : 0.0);
    if (distance < nearest) {
      nearest = distance;
      best = c;
    }
  }
  best = std::clamp(best, travel.minAzimuthDeg, travel.maxAzimuthDeg);
  const double el = flipped ? 180.0 - p.elevationDeg : p.elevationDeg;
  return {best, std::clamp(el, travel.minElevationDeg, travel.maxElevationDeg)};
}

std::string describePlan(const RotatorPlan& plan, const std::vector<PassPoint>& pass) {
  char text[160];
  switch (plan.turn) {
    case PassTurn::Within: return "the pass is inside the rotator's travel";
    case PassTurn::Flipped: return "the pass is followed flipped (azimuth + 180, elevation over 90)";
    case PassTurn::CrossOnce:
      std::snprintf(text, sizeof text, "the rotator crosses its stop once, at azimuth %.0f",
                    plan.crossingIndex < pass.size() ? pass[plan.crossingIndex].azimuthDeg : 0.0);
      return text;
  }
  return "";
}

}  // namespace tracking
