// SPDX-License-Identifier: GPL-3.0-or-later
// SatNOGS DB's transmitter list: read, checked entry by entry, written back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "elements/transmitters.h"

namespace {

std::string sampleList() {
  std::ifstream in(SOURCE_DIR "/sample/transmitters.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Transmitters, SampleReadsWholeAndWritesBackTheSame) {
  const std::string text = sampleList();
  ASSERT_TRUE(elements::looksLikeTransmitterList(text));
  elements::TransmitterRead r = elements::readTransmitters(text);
  ASSERT_FALSE(r.refused) << r.why;
  EXPECT_TRUE(r.problems.empty());
  ASSERT_EQ(r.transmitters.size(), 13u);
  const elements::Transmitter& fo29 = r.transmitters[3];
  EXPECT_EQ(fo29.catalogueNumber, 24278);
  EXPECT_TRUE(fo29.invert);
  EXPECT_EQ(*fo29.downlinkLowHz, 435800000.0);
  EXPECT_FALSE(r.transmitters[2].uplinkLowHz);  // ISS's FM voice has no uplink
  EXPECT_EQ(elements::transmittersJson(r.transmitters), text);
}

TEST(Transmitters, BadEntriesAreSkippedWithTheirReason) {
  const std::string list = R"([
    {"uuid": "a", "norad_cat_id": 1, "downlink_low": 145800000, "alive": true, "type": "Transmitter"},
    {"uuid": "b", "norad_cat_id": 2, "downlink_low": "145.8 MHz"},
    {"norad_cat_id": 3, "downlink_low": 1},
    {"uuid": "d", "downlink_low": 1},
    {"uuid": "e", "norad_cat_id": 5, "uplink_low": -5},
    {"uuid": "f", "norad_cat_id": 6, "downlink_high": 1e300},
    "not an object",
    {"uuid": "g", "norad_cat_id": 7, "downlink_low": null, "description": "dead", "alive": false}
  ])";
  elements::TransmitterRead r = elements::readTransmitters(list);
  ASSERT_FALSE(r.refused);
  ASSERT_EQ(r.transmitters.size(), 2u);
  EXPECT_EQ(r.transmitters[0].uuid, "a");
  EXPECT_EQ(r.transmitters[1].uuid, "g");
  const std::vector<std::string> want = {
      "entry 2: downlink_low is not a number (entry skipped)",
      "entry 3: no uuid (entry skipped)",
      "entry 4: no catalogue number (norad_cat_id) (entry skipped)",
      "entry 5: uplink_low is out of range (entry skipped)",
      "entry 6: downlink_high is out of range (entry skipped)",
      "entry 7: not an object (entry skipped)",
  };
  EXPECT_EQ(r.problems, want);
}

TEST(Transmitters, WhatIsNoListIsRefused) {
  for (std::string text : {std::string("{\"uuid\": 1}"), std::string("[1, 2"), std::string("garbage")}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(elements::readTransmitters(text).refused);
  }
  std::string huge = "[" + std::string(elements::kLargestTransmitterList, ' ') + "]";
  elements::TransmitterRead r = elements::readTransmitters(huge);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.why, "larger than 32 MiB");
  // An OMM JSON document is an array too, but of element sets.
  EXPECT_FALSE(elements::looksLikeTransmitterList(R"([{"OBJECT_NAME": "ISS", "NORAD_CAT_ID": 25544}])"));
}

TEST(Transmitters, TheOneChosenByNameOrByDefault) {
  elements::TransmitterRead r = elements::readTransmitters(sampleList());
  std::vector<elements::Transmitter> iss(r.transmitters.begin(), r.transmitters.begin() + 3);
  EXPECT_EQ(elements::chooseTransmitter(iss, "")->description, "FM Voice Repeater (Region 1)");
  EXPECT_EQ(elements::chooseTransmitter(iss, "aprs")->description, "APRS Digipeater");
  EXPECT_EQ(elements::chooseTransmitter(iss, "ISSfmVoice25544aBcDe03")->description, "FM Voice");
  // A whole description before a part of another: "FM Voice" is not the first entry, "FM Voice Repeater".
  EXPECT_EQ(elements::chooseTransmitter(iss, "fm voice")->description, "FM Voice");
  EXPECT_EQ(elements::chooseTransmitter(iss, "fm voice r")->description, "FM Voice Repeater (Region 1)");
  EXPECT_EQ(elements::chooseTransmitter(iss, "no such"), nullptr);
  std::vector<elements::Transmitter> noaa(r.transmitters.begin() + 9, r.transmitters.begin() + 10);
  EXPECT_EQ(elements::chooseTransmitter(noaa, "")->description, "APT");
}

}  // namespace
