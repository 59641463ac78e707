// SPDX-License-Identifier: GPL-3.0-or-later
// The verification cases of "Revisiting Spacetrack Report #3" (AIAA
// 2006-6753): every satellite and time of the file, within 1 mm and 1 mm/s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "sgp4/propagator.h"
#include "verification_file.h"

namespace sgp4 {
void PrintTo(Error e, std::ostream* os) { *os << "error " << static_cast<int>(e); }
}  // namespace sgp4

namespace {

using verification::Case;
using verification::Expected;
using verification::readVerificationOutput;
using verification::readVerificationSets;
using verification::spanTimes;

struct Stop {
  long catalogueNumber;
  double startMin;  // set 20413 (SL-12 R/B) is in the file twice, with two spans
  sgp4::Error error;
};
const Stop kExpectedStops[] = {
    {22312, 54.2028672, sgp4::Error::meanEccentricity},  // drag drives the mean eccentricity below zero after 474 min
    {28350, 0.0, sgp4::Error::meanEccentricity},         // the same for a perigee of 127 km, after 1440 min
    {28872, 0.0, sgp4::Error::decayed},                  // sub-orbital: below the surface after 50 min
    {29141, 0.0, sgp4::Error::decayed},                  // the last stage of a decay, after 420 min
    {20413, 1844000.0, sgp4::Error::decayed},            // 3.5 years on, deep space: inside the Earth
    {33333, 0.0, sgp4::Error::semiLatusRectum},          // eccentricity 0.995 with heavy drag, after 20 min
    {33334, 0.0, sgp4::Error::perturbedEccentricity},    // 0.00001 rev/day: the lunar-solar terms swamp it at epoch
};

const Stop* expectedStop(const Case& c) {
  for (const Stop& s : kExpectedStops)
    if (s.catalogueNumber == c.set.catalogueNumber && std::fabs(s.startMin - c.startMin) < 1e-6) return &s;
  return nullptr;
}

// A set refused at its epoch: the reference writes its epoch line anyway,
// holding the previous satellite's last vector, so that line is no state.
bool refusedAtEpoch(long catalogueNumber) { return catalogueNumber == 33334; }

struct Worst {
  double positionKm = 0, velocityKmPerS = 0;
};

class Verification : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cases_ = readVerificationSets(std::string(verification::kFolder) + "/SGP4-VER.TLE");
    outputs_ = readVerificationOutput(std::string(verification::kFolder) + "/tcppver.out");
  }
  static std::vector<Case> cases_;
  static std::vector<std::vector<Expected>> outputs_;
};
std::vector<Case> Verification::cases_;
std::vector<std::vector<Expected>> Verification::outputs_;

void checkCase(const Case& c, const std::vector<Expected>& expected, Worst& worst) {
  SCOPED_TRACE("satellite " + std::to_string(c.set.catalogueNumber));
  sgp4::Satellite sat = sgp4::initialise(c.set);
  std::vector<double> times = spanTimes(c);
  const Stop* stop = expectedStop(c);
  if (refusedAtEpoch(c.set.catalogueNumber)) {
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(sat.error, stop->error) << "refused at initialisation";
    EXPECT_EQ(expected.size(), 1u);
    return;
  }
  ASSERT_EQ(sat.error, sgp4::Error::none);
  for (const Expected& x : expected) {
    sgp4::State s = sgp4::propagate(sat, x.minutes);
    ASSERT_EQ(s.error, sgp4::Error::none) << "at " << x.minutes << " min";
    double dr = 0, dv = 0;
    for (int i = 0; i < 3; ++i) {
      dr = std::max(dr, std::fabs(s.positionKm[i] - x.positionKm[i]));
      dv = std::max(dv, std::fabs(s.velocityKmPerS[i] - x.velocityKmPerS[i]));
    }
    EXPECT_LT(dr, 1e-6) << "position at " << x.minutes << " min, km";
    EXPECT_LT(dv, 1e-6) << "velocity at " << x.minutes << " min, km/s";
    worst.positionKm = std::max(worst.positionKm, dr);
    worst.velocityKmPerS = std::max(worst.velocityKmPerS, dv);
  }
  if (stop == nullptr) {
    EXPECT_EQ(expected.size(), times.size()) << "the reference covers the whole span";
    return;
  }
  ASSERT_LT(expected.size(), times.size()) << "the reference stops early";
  EXPECT_NEAR(times[expected.size() - 1], expected.back().minutes, 1e-6);
  EXPECT_EQ(sgp4::propagate(sat, times[expected.size()]).error, stop->error)
      << "at " << times[expected.size()] << " min";
}

bool isDeepSpace(const Case& c) { return 1440.0 / c.set.meanMotion >= 225.0; }  // period, minutes

void checkGroup(const std::vector<Case>& cases, const std::vector<std::vector<Expected>>& outputs, bool deep) {
  Worst worst;
  int count = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (isDeepSpace(cases[i]) != deep) continue;
    checkCase(cases[i], outputs[i], worst);
    ++count;
  }
  std::printf("%d cases, largest difference %.3g mm in position, %.3g mm/s in velocity\n", count,
              worst.positionKm * 1e6, worst.velocityKmPerS * 1e6);
}

TEST_F(Verification, FileHoldsEveryCase) {
  ASSERT_EQ(cases_.size(), 33u);
  ASSERT_EQ(outputs_.size(), cases_.size());
}

TEST_F(Verification, NearEarthCasesMatchWithinOneMillimetre) { checkGroup(cases_, outputs_, false); }

TEST_F(Verification, DeepSpaceCasesMatchWithinOneMillimetre) { checkGroup(cases_, outputs_, true); }

}  // namespace
