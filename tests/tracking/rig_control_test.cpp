// SPDX-License-Identifier: GPL-3.0-or-later
// The rotator and radio control's pieces: the azimuth within the rotator's
// travel, the Doppler correction both ways, the settings of the
// interactive program, and the smooth range rate.
#include <gtest/gtest.h>

#include <cmath>

#include "tracking/rig_control.h"

namespace {

struct AzimuthCase {
  double azimuth;
  double minAz, maxAz;
  std::optional<double> last;
  double sent;
};

TEST(RigControl, AzimuthWithinTheRotatorsTravel) {
  const AzimuthCase cases[] = {
      {10, 0, 360, std::nullopt, 10},       // plain
      {350, -180, 180, std::nullopt, -10},  // a rotator counting from south through north
      {10, -180, 450, 355.0, 370},          // overlap: on from 355 through north, no turn back
      {200, -180, 450, 10.0, -160},         // the nearer of 200 and -160 to where it stands
      {352, 0, 350, std::nullopt, 350},     // outside the travel: the nearer limit
      {5, 10, 350, std::nullopt, 10},
  };
  for (const AzimuthCase& c : cases) {
    rig::RotatorLimits l;
    l.minAzimuth = c.minAz;
    l.maxAzimuth = c.maxAz;
    EXPECT_EQ(tracking::rotatorAzimuth(c.azimuth, l, c.last), c.sent)
        << c.azimuth << " in " << c.minAz << ".." << c.maxAz;
  }
  rig::RotatorLimits l;
  l.minElevation = 0;
  l.maxElevation = 80;
  EXPECT_EQ(tracking::rotatorElevation(-3, l), 0);
  EXPECT_EQ(tracking::rotatorElevation(85, l), 80);
}

TEST(RigControl, DopplerCorrectionTheOppositeWayOnTheUplink) {
  const double c = 299792.5;  // km/s
  // Approaching at 7 km/s: heard 3.4 kHz high on 145.8 MHz; sent low on 435 MHz so it arrives on 435.
  EXPECT_NEAR(tracking::downlinkHz(145.8, -7, c), 145.8e6 + 3404.4, 0.1);
  EXPECT_NEAR(tracking::uplinkHz(435, -7, c), 435e6 - 10156.8, 0.1);
  EXPECT_NEAR(tracking::uplinkHz(435, 7, c) * (1 - 7 / c), 435e6, 1e-6);
}

TEST(RigControl, SettingsFromTheFileAndTheEnvironment) {
  const std::string file =
      "# the station's rotator and radio\n"
      "rotctld = 127.0.0.1:4600\n"
      "rigctld=127.0.0.1\n"
      "downlink = 145.8   # MHz\n"
      "min-elevation = 5\n"
      "rotator-max-az = 450\n"
      "uplink = lots\n";
  tracking::RigSettings s = tracking::rigSettingsOf(file, {{"VELLOR_ROTATOR_STEP", "2"}, {"VELLOR_DOWNLINK", "436.5"}});
  ASSERT_TRUE(s.rotctld && s.rigctld);
  EXPECT_EQ(s.rotctld->port, 4600);
  EXPECT_EQ(s.rigctld->port, rig::kRigctldPort);
  EXPECT_EQ(s.downlinkMHz, 436.5);  // the environment wins
  EXPECT_FALSE(s.uplinkMHz);        // a value that is no number is left out
  EXPECT_EQ(s.minElevationDeg, 5);
  EXPECT_EQ(s.rotatorStepDeg, 2);
  EXPECT_EQ(s.maxAzimuth, 450);
  EXPECT_TRUE(tracking::configured(s));
  EXPECT_FALSE(tracking::configured(tracking::rigSettingsOf("", {})));
  EXPECT_FALSE(tracking::configured(tracking::rigSettingsOf("rotctld = 127.0.0.1:0\n", {})));
}

TEST(RigControl, SettingsOfTheRadioAndTheRotatorsPlan) {
  const std::string file =
      "rigctld = 127.0.0.1\ntransmitter = Mode U/V Linear\ndoppler-step = 25\ndownlink-lo = -116\n"
      "uplink-lo = 144\nrotator-lead = 2\nengine = kepler\n";
  tracking::RigSettings s = tracking::rigSettingsOf(file, {{"VELLOR_DOPPLER_STEP", "5"}});
  EXPECT_EQ(s.transmitter, "Mode U/V Linear");  // blanks inside kept
  EXPECT_EQ(s.radio.dopplerStepHz, 5);          // the environment wins
  EXPECT_EQ(s.radio.downlinkLoHz, -116e6);
  EXPECT_EQ(s.radio.uplinkLoHz, 144e6);
  EXPECT_EQ(s.rotatorLeadS, 2);
  EXPECT_TRUE(s.keplerEngine);
  // Values that cannot be used are left out: the defaults stand.
  s = tracking::rigSettingsOf("doppler-step = -1\nrotator-lead = 600\nengine = fast\n", {});
  EXPECT_EQ(s.radio.dopplerStepHz, 10);
  EXPECT_EQ(s.rotatorLeadS, 0);
  EXPECT_FALSE(s.keplerEngine);
}

TEST(RigControl, TransmitterChosenThenOverriddenByFixedFrequencies) {
  elements::Transmitter beacon, linear;
  beacon.description = "CW Beacon";
  beacon.type = "Transmitter";
  beacon.alive = true;
  beacon.downlinkLowHz = 435795000;
  linear.description = "Mode V/U Linear Transponder";
  linear.type = "Transponder";
  linear.alive = true;
  linear.invert = true;
  linear.downlinkLowHz = 435800000;
  linear.downlinkHighHz = 435900000;
  linear.uplinkLowHz = 145900000;
  linear.uplinkHighHz = 146000000;
  bool named = true;
  // The transponder by default; the catalogue's beacon before SatNOGS DB's when no two-way one is alive.
  EXPECT_EQ(tracking::chosenTransmitter({beacon, linear}, "", 435.79, named)->description, linear.description);
  EXPECT_EQ(tracking::chosenTransmitter({beacon}, "", 435.79, named)->description, "the catalogue's beacon");
  EXPECT_EQ(tracking::chosenTransmitter({beacon}, "", 0, named)->downlinkLowHz, 435795000);
  EXPECT_FALSE(tracking::chosenTransmitter({beacon}, "ssb", 435.79, named));
  EXPECT_FALSE(named);
  const tracking::RadioTransmitter t = *tracking::chosenTransmitter({beacon, linear}, "", 0, named);
  EXPECT_TRUE(tracking::isLinear(t));
  // --uplink alone: the downlink fixed at the passband's middle, the uplink as given.
  tracking::RigSettings s;
  s.uplinkMHz = 145.95;
  const tracking::RadioTransmitter fixed = *tracking::tunedTransmitter(s, t);
  EXPECT_FALSE(tracking::isLinear(fixed));
  EXPECT_EQ(fixed.downlinkLowHz, 435850000);
  EXPECT_EQ(fixed.uplinkLowHz, 145950000);
  EXPECT_EQ(tracking::tunedTransmitter({}, t)->description, t.description);
  EXPECT_FALSE(tracking::tunedTransmitter({}, std::nullopt));
}

TEST(RigControl, RangeRateFollowsTheRangeSmoothly) {
  // A low circular orbit over a station at 48 N: the fitted rate against the
  // range's own change over one second, and its second differences.
  records::ElementRecord e;
  e.name = "LOW";
  e.epochYear = 18;
  e.epochDay = 21.0;
  e.inclination = 51.6f;
  e.meanMotion = 15.5;
  e.epochOrbit = 100;
  records::GroundStation g;
  g.latitude = 48.1f;
  g.westLongitude = 348.4f;
  const engine::EngineConstants c;
  const engine::ObserverSite o = engine::setUpObserver(c, g);
  const passes::SatelliteOrbit s = passes::orbitOf(c, e, 0.33f);
  const std::int64_t t0 = s.scaleOriginUnix + 21 * 86400;
  std::vector<double> rates;
  for (std::int64_t t = t0; t < t0 + 600; t += 1) rates.push_back(tracking::fittedRangeRate(c, s, o, t));
  for (std::size_t i = 0; i < rates.size(); i += 60) {
    const std::int64_t t = t0 + static_cast<std::int64_t>(i);
    const double centralKmS = (passes::lookAt(c, s, o, t + 5.0).range - passes::lookAt(c, s, o, t - 5.0).range) / 10;
    EXPECT_NEAR(rates[i], centralKmS, 0.05) << i;
  }
  for (std::size_t i = 2; i < rates.size(); ++i)
    EXPECT_LT(std::abs(rates[i] - 2 * rates[i - 1] + rates[i - 2]), 0.01) << i;  // km/s per second squared
}

}  // namespace
