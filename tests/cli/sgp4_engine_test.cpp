// SPDX-License-Identifier: GPL-3.0-or-later
// --engine sgp4 of vellor passes and predict, and vellor accuracy, run
// in-process in a folder holding the sample (SATKEPN.DAT, SATBODN.DAT and
// the bulletin NASADATA.ORB it was made from, January 2018, Munich).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "in_sample_folder.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using Sgp4Engine = cli_test::InSampleFolder;

int lineCount(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST_F(Sgp4Engine, RefusesWhatItCannotDo) {
  // A folder whose only full sets are those of a file given by name.
  fs::rename(dir.path / "NASADATA.ORB", dir.path / "bulletin.orb");
  struct Row {
    std::vector<std::string> args;
    std::string says;
  } rows[] = {
      {{"passes", "--engine", "sgp4", "--start", "2018-01-21T00:00:00Z"}, "needs the full element sets"},
      {{"predict", "--engine", "sgp4", "--sat", "ISS", "--format", "csv"}, "needs the full element sets"},
      {{"predict", "--engine", "sgp4", "--elements", "bulletin.orb", "--sat", "ISS (ZARYA)"},
       "the text report is the interactive program's"},
      {{"predict", "--engine", "kepler", "--elements", "bulletin.orb", "--sat", "1", "--format", "csv"},
       "--elements goes with the SGP4 rows"},
      {{"passes", "--engine", "sgp5", "--elements", "bulletin.orb"}, "--engine"},
      {{"track", "--engine", "sgp4", "--sat", "ISS", "--seconds", "1"}, "--engine sgp4 needs the full element sets"},
  };
  for (const Row& r : rows) {
    Outcome o = run(r.args);
    EXPECT_EQ(o.status, 2) << r.says;
    EXPECT_EQ(lineCount(o.err), 1) << o.err;
    EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(Sgp4Engine, PassesNearTheOldEnginesOnes) {
  std::vector<std::string> common = {"passes",  "--elements",           "NASADATA.ORB", "--sat", "ISS (ZARYA)",
                                     "--start", "2018-01-21T00:00:00Z", "--format",     "json"};
  std::vector<std::string> kepler = common;
  kepler.insert(kepler.end(), {"--engine", "kepler"});
  Outcome old = run(kepler);
  common.insert(common.end(), {"--engine", "sgp4"});
  Outcome sgp4 = run(common);
  ASSERT_EQ(old.status, 0) << old.err;
  ASSERT_EQ(sgp4.status, 0) << sgp4.err;
  auto a = nlohmann::json::parse(old.out)["passes"], b = nlohmann::json::parse(sgp4.out)["passes"];
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GE(b.size(), 4u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A day after a fresh epoch the two agree within seconds, never to the second for every pass.
    EXPECT_NEAR(a[i]["duration_s"].get<double>(), b[i]["duration_s"].get<double>(), 30.0);
    EXPECT_NEAR(a[i]["max_elevation_deg"].get<double>(), b[i]["max_elevation_deg"].get<double>(), 5.0);
  }
}

TEST_F(Sgp4Engine, PredictRowsAsCsvAndJson) {
  std::vector<std::string> args = {"predict", "--engine",        "sgp4",    "--elements",        "NASADATA.ORB",
                                   "--sat",   "ISS (ZARYA)",     "--start", "2018-01-21T00:00Z", "--hours",
                                   "6",       "--min-elevation", "10"};
  std::vector<std::string> csvArgs = args, jsonArgs = args;
  csvArgs.insert(csvArgs.end(), {"--format", "csv"});
  jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
  Outcome csv = run(csvArgs), json = run(jsonArgs);
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(json.status, 0) << json.err;
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["engine"], "sgp4");
  EXPECT_EQ(doc["beacon_mhz"], 145.9);
  ASSERT_FALSE(doc["rows"].empty());
  EXPECT_EQ(lineCount(csv.out), 1 + static_cast<int>(doc["rows"].size()));
  for (const auto& row : doc["rows"]) {
    EXPECT_GE(row["elevation_deg"].get<double>(), 10.0);
    EXPECT_LT(row["range_km"].get<double>(), 2500.0);  // 400 km up, 10 degrees or more above the horizon
    EXPECT_NEAR(row["height_km"].get<double>(), 410.0, 30.0);
    // The Doppler shift at 145.9 MHz is the range rate's.
    EXPECT_NEAR(row["doppler_hz"].get<double>(), -145.9e6 * row["range_rate_km_s"].get<double>() / 299792.458, 1e-6);
  }
}

TEST_F(Sgp4Engine, AccuracyOfTheSampleCatalogueInThreeForms) {
  std::vector<std::string> args = {"accuracy", "--start", "2018-01-21T00:00:00Z", "--hours", "12"};
  Outcome text = run(args);
  std::vector<std::string> csvArgs = args, jsonArgs = args;
  csvArgs.insert(csvArgs.end(), {"--format", "csv"});
  jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
  Outcome csv = run(csvArgs), json = run(jsonArgs);
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(text.err, "");
  auto sats = nlohmann::json::parse(json.out)["satellites"];
  ASSERT_EQ(sats.size(), 9u);  // every entry of the sample's SATKEPN.DAT, found in NASADATA.ORB
  EXPECT_EQ(lineCount(csv.out), 1 + static_cast<int>(sats.size()));
  for (const auto& s : sats) {
    SCOPED_TRACE(s["satellite"].get<std::string>());
    EXPECT_GT(s["passes"].get<int>(), 0);
    EXPECT_EQ(s["unmatched"].get<int>(), 0);
    EXPECT_GT(s["max_pointing_deg"].get<double>(), 0.01);  // the old engine is no SGP4
    EXPECT_LT(s["max_pointing_deg"].get<double>(), 30.0);
    EXPECT_LT(s["max_aos_s"].get<double>(), 120.0);
    EXPECT_LT(s["max_los_s"].get<double>(), 120.0);
    EXPECT_NE(text.out.find(s["satellite"].get<std::string>()), std::string::npos);
  }
}

TEST_F(Sgp4Engine, ASetSgp4RefusesIsNamedWithItsError) {
  // Mean motion 0.00001 revolution a day: SDP4's lunar-solar terms swamp it.
  test_support::writeThreeLineFile(
      "slow.tle", test_support::fullElementSet("SLOW ONE", 99001, 2018, 20.5, 68.47, 236.13, 0.5602877, 123.75, 302.58,
                                               0.00001, 1e-4));
  Outcome o = run({"accuracy", "--elements", "slow.tle", "--start", "2018-01-21T00:00:00Z", "--format", "csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("SLOW ONE,0,"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("SGP4 refuses the element set: perturbed eccentricity out of range (error 3)"),
            std::string::npos)
      << o.out;
  Outcome p = run({"passes", "--engine", "sgp4", "--elements", "slow.tle", "--start", "2018-01-21T00:00:00Z"});
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.err.find("SLOW ONE: SGP4 refuses the element set"), std::string::npos) << p.err;
}

TEST_F(Sgp4Engine, ADecayIsSaidTheSameWayByPredictPassesAndAccuracy) {
  // The sub-orbital set of the 2006 verification file, its epoch moved to
  // 20 January 2018 12h: below the Earth's surface after about 50 minutes.
  test_support::writeThreeLineFile(
      "falling.tle", test_support::fullElementSet("FALLING", 99002, 2018, 20.5, 96.4736, 157.9986, 0.0303955, 244.0492,
                                                  110.6523, 16.46015938, 0.24476e-3));
  Outcome o = run({"predict", "--engine", "sgp4", "--elements", "falling.tle", "--sat", "FALLING", "--start",
                   "2018-01-20T12:00Z", "--hours", "2", "--min-elevation", "-90", "--format", "csv"});
  EXPECT_EQ(o.status, 1);
  const std::string said = "FALLING: no position from 2018-01-20T12:";
  EXPECT_NE(o.err.find(said), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("the satellite has decayed (error 6)"), std::string::npos) << o.err;
  int rows = lineCount(o.out) - 1;  // one a minute up to the decay
  EXPECT_GT(rows, 40);
  EXPECT_LT(rows, 60);
  // The pass list: the passes before the decay, the line, and the time in the JSON.
  Outcome p = run({"passes", "--engine", "sgp4", "--elements", "falling.tle", "--start", "2018-01-20T12:00Z", "--hours",
                   "2", "--min-elevation", "-90", "--format", "json"});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.err.find(said), std::string::npos) << p.err;
  nlohmann::json doc = nlohmann::json::parse(p.out);
  const std::string from = doc["satellites"][0]["no_position_from"].get<std::string>();
  EXPECT_EQ(from.substr(0, 14), "2018-01-20T12:");
  EXPECT_EQ(p.err.find(from), p.err.find(said) + said.size() - 14);
  EXPECT_EQ(doc["satellites"][0]["no_position_why"], "the satellite has decayed (error 6)");
  ASSERT_EQ(doc["passes"].size(), 1u);
  EXPECT_FALSE(doc["passes"][0]["in_progress_at_end"].get<bool>());
  // The engines' comparison: the same time, not Unix seconds.
  Outcome a =
      run({"accuracy", "--elements", "falling.tle", "--start", "2018-01-20T12:00Z", "--hours", "2", "--format", "csv"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("no position from " + from), std::string::npos) << a.out;
}

}  // namespace
