// SPDX-License-Identifier: GPL-3.0-or-later
// The rotator's plan of a pass and the radio's plan of a second: pure
// numbers, no daemon.
#include <gtest/gtest.h>

#include <cmath>

#include "tracking/radio_plan.h"
#include "tracking/rotator_plan.h"

namespace {

using tracking::PassPoint;
using tracking::PassTurn;
using tracking::RotatorTravel;

constexpr double kLightKmS = 299792.458;

// A pass of `seconds` samples whose azimuth runs evenly from `fromAz` to
// `toAz` (degrees, may pass 360) and whose elevation rises to `peakEl`.
std::vector<PassPoint> passOf(double fromAz, double toAz, double peakEl, int seconds = 600) {
  std::vector<PassPoint> pass;
  for (int i = 0; i <= seconds; ++i) {
    const double f = static_cast<double>(i) / seconds;
    double az = std::fmod(fromAz + (toAz - fromAz) * f, 360.0);
    if (az < 0) az += 360;
    pass.push_back({az, peakEl * std::sin(M_PI * f)});
  }
  return pass;
}

struct Commanded {
  double largestAzimuthStepDeg = 0;
  double highestElevationDeg = 0;
  bool insideTravel = true;
};

Commanded follow(const std::vector<PassPoint>& pass, const RotatorTravel& travel, const tracking::RotatorPlan& plan,
                 bool skipCrossing) {
  Commanded c;
  std::optional<double> last;
  for (std::size_t i = 0; i < pass.size(); ++i) {
    tracking::RotatorPosition p = tracking::positionFor(plan, i, pass[i], travel);
    if (p.azimuthDeg < travel.minAzimuthDeg || p.azimuthDeg > travel.maxAzimuthDeg) c.insideTravel = false;
    if (last && !(skipCrossing && i == plan.crossingIndex))
      c.largestAzimuthStepDeg = std::max(c.largestAzimuthStepDeg, std::abs(p.azimuthDeg - *last));
    c.highestElevationDeg = std::max(c.highestElevationDeg, p.elevationDeg);
    last = p.azimuthDeg;
  }
  return c;
}

TEST(RotatorPlan, ChoosesTheTurnForTheWholePass) {
  struct Case {
    const char* what;
    std::vector<PassPoint> pass;
    RotatorTravel travel;
    PassTurn turn;
    bool above90;
  };
  const RotatorTravel plain{0, 360, 0, 90}, flipper{0, 360, 0, 180}, overlap{-180, 540, 0, 90}, over90{0, 450, 0, 90};
  const Case cases[] = {
      {"a pass in the east", passOf(60, 160, 40), plain, PassTurn::Within, false},
      {"a high pass across north, rotator to 180 deg elevation", passOf(300, 420, 75), flipper, PassTurn::Flipped,
       true},
      {"the same pass, rotator to 90 deg", passOf(300, 420, 75), plain, PassTurn::CrossOnce, false},
      {"the same pass, -180 to 540 of azimuth", passOf(300, 420, 75), overlap, PassTurn::Within, false},
      {"the same pass, 0 to 450 of azimuth", passOf(300, 420, 75), over90, PassTurn::Within, false},
      {"a pass across north from the east", passOf(80, -40, 30), plain, PassTurn::CrossOnce, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tracking::RotatorPlan plan = tracking::planPass(c.pass, c.travel);
    EXPECT_EQ(plan.turn, c.turn);
    Commanded got = follow(c.pass, c.travel, plan, plan.turn == PassTurn::CrossOnce);
    EXPECT_TRUE(got.insideTravel);
    // No swing in the middle of the pass (but the one planned crossing).
    EXPECT_LT(got.largestAzimuthStepDeg, 10.0);
    EXPECT_EQ(got.highestElevationDeg > 90.0, c.above90);
  }
}

TEST(RotatorPlan, CrossesTheStopOnceWhereThePassReachesIt) {
  const RotatorTravel plain{0, 360, 0, 90};
  std::vector<PassPoint> pass = passOf(300, 420, 75);
  tracking::RotatorPlan plan = tracking::planPass(pass, plain);
  ASSERT_EQ(plan.turn, PassTurn::CrossOnce);
  // The crossing comes where the sky's azimuth passes north.
  EXPECT_NEAR(pass[plan.crossingIndex].azimuthDeg, 0.0, 1.0);
  EXPECT_NE(tracking::describePlan(plan, pass).find("crosses its stop once"), std::string::npos);
}

tracking::RadioTransmitter linearInverting() {
  // A 30 kHz inverting transponder: uplink 435.120-435.150 MHz, downlink 145.900-145.930 MHz.
  return {"Mode U/V linear", 145.900e6, 145.930e6, 435.120e6, 435.150e6, true};
}

TEST(RadioPlan, FixedDownlinkAndUplinkFollowTheDoppler) {
  tracking::RadioTransmitter fm{"FM", 145.800e6, 145.800e6, 145.990e6, 145.990e6, false};
  tracking::RadioPlan p = tracking::makeRadioPlan(fm, {});
  for (double rr : {-7.0, -3.2, 0.0, 2.5, 7.0}) {
    SCOPED_TRACE(rr);
    tracking::radioReconnected(p);
    tracking::RadioSecond s = tracking::planRadioSecond(p, rr, 0, kLightKmS, std::nullopt);
    ASSERT_TRUE(s.downlinkDialHz && s.uplinkDialHz);
    EXPECT_NEAR(*s.downlinkDialHz, 145.800e6 * (1 - rr / kLightKmS), 0.5);
    EXPECT_NEAR(*s.uplinkDialHz, 145.990e6 / (1 - rr / kLightKmS), 0.5);
  }
}

TEST(RadioPlan, LinearTransponderFollowsTheDial) {
  tracking::RadioPlan p = tracking::makeRadioPlan(linearInverting(), {});
  const double rr = -4.0;
  tracking::RadioSecond first = tracking::planRadioSecond(p, rr, 0.01, kLightKmS, std::nullopt);
  // A run starts in the middle of the passband, the uplink at the mirrored point.
  EXPECT_DOUBLE_EQ(first.satelliteDownlinkHz, 145.915e6);
  EXPECT_DOUBLE_EQ(first.satelliteUplinkHz, 435.135e6);
  // The operator turns the dial 5 kHz up: from then on that is the place in the passband.
  const double dial = static_cast<double>(*first.downlinkDialHz) + 5000;
  tracking::RadioSecond turned = tracking::planRadioSecond(p, rr, 0.01, kLightKmS, dial);
  const double satDown = dial / (1 - rr / kLightKmS);
  EXPECT_NEAR(turned.satelliteDownlinkHz, satDown, 0.5);
  EXPECT_NEAR(turned.satelliteUplinkHz, 435.150e6 - (satDown - 145.900e6), 0.5);
  ASSERT_TRUE(turned.uplinkDialHz);
  EXPECT_NEAR(*turned.uplinkDialHz, turned.satelliteUplinkHz / (1 - rr / kLightKmS), 0.5);
  // Unturned, the dial stays where the program put it: the place holds.
  tracking::RadioSecond held =
      tracking::planRadioSecond(p, rr + 0.01, 0.01, kLightKmS, static_cast<double>(*p.sentDownlinkDialHz));
  EXPECT_NEAR(held.satelliteDownlinkHz, satDown, 0.5);
}

TEST(RadioPlan, DialBeyondThePassbandIsHeldAtItsEdgeAndSaidOnce) {
  tracking::RadioPlan p = tracking::makeRadioPlan(linearInverting(), {});
  tracking::planRadioSecond(p, 0, 0, kLightKmS, std::nullopt);
  tracking::RadioSecond out = tracking::planRadioSecond(p, 0, 0, kLightKmS, 146.5e6);
  EXPECT_DOUBLE_EQ(out.satelliteDownlinkHz, 145.930e6);
  EXPECT_DOUBLE_EQ(out.satelliteUplinkHz, 435.120e6);
  EXPECT_TRUE(out.note);
  tracking::RadioSecond again = tracking::planRadioSecond(p, 0, 0, kLightKmS, 146.6e6);
  EXPECT_FALSE(again.note);
}

TEST(RadioPlan, SendsOnlyWhatMovedByTheStepAndAllAfterAReconnect) {
  tracking::RadioTransmitter fm{"FM", 435.300e6, 435.300e6, 145.850e6, 145.850e6, false};
  tracking::RadioPlan p = tracking::makeRadioPlan(fm, {25, 0, 0});
  std::optional<std::int64_t> lastDown, lastUp;
  for (int second = 0; second < 600; ++second) {
    const double rr = -7.0 + 14.0 * second / 600.0;
    tracking::RadioSecond s = tracking::planRadioSecond(p, rr, 14.0 / 600, kLightKmS, std::nullopt);
    if (s.downlinkDialHz) {
      if (lastDown) {
        EXPECT_GE(std::llabs(*s.downlinkDialHz - *lastDown), 25);
      }
      lastDown = s.downlinkDialHz;
    }
    if (s.uplinkDialHz) {
      if (lastUp) {
        EXPECT_GE(std::llabs(*s.uplinkDialHz - *lastUp), 25);
      }
      lastUp = s.uplinkDialHz;
    }
  }
  tracking::radioReconnected(p);
  tracking::RadioSecond s = tracking::planRadioSecond(p, 7.0, 0, kLightKmS, std::nullopt);
  EXPECT_TRUE(s.downlinkDialHz && s.uplinkDialHz);
}

TEST(RadioPlan, ConvertersShiftTheDialByTheirOscillators) {
  // A 10 GHz down-converter (LO 9750 MHz) and a 2.4 GHz up-converter (LO 1968 MHz).
  tracking::RadioTransmitter qo100{"NB transponder", 10489.550e6, 10489.800e6, 2400.050e6, 2400.300e6, false};
  tracking::RadioPlan p = tracking::makeRadioPlan(qo100, {10, 9750e6, 1968e6});
  tracking::RadioSecond s = tracking::planRadioSecond(p, 0, 0, kLightKmS, std::nullopt);
  EXPECT_EQ(*s.downlinkDialHz, std::llround((10489.550e6 + 10489.800e6) / 2 - 9750e6));
  EXPECT_EQ(*s.uplinkDialHz, std::llround((2400.050e6 + 2400.300e6) / 2 - 1968e6));
}

}  // namespace
