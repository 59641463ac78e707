// SPDX-License-Identifier: GPL-3.0-or-later
// vellor's subcommands as a user runs them, in a folder holding the
// sample's SATKEPN.DAT and SATBODN.DAT (elements of January 2018, station
// Munich): bad options, --help and --version, the pass list in its three
// forms read back against each other, old element sets, and predict
// against the dialogue's own SATDATA.TXT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "data/catalogue.h"
#include "data/station_file.h"
#include "engine/timebase.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/program.h"
#include "prediction/prediction.h"
#include "prediction/report.h"
#include "support/prediction_entries.h"
#include "in_sample_folder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using CommandLine = cli_test::InSampleFolder;

std::vector<std::string> linesOf(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  f.push_back(cur);
  return f;
}

std::string words(const std::string& line, std::size_t from, std::size_t count) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  std::string s;
  for (std::size_t i = from; i < from + count && i < w.size(); ++i) s += (s.empty() ? "" : " ") + w[i];
  return s;
}

const std::vector<std::string> kDay = {"passes", "--start", "2018-01-21T00:00:00Z"};

TEST_F(CommandLine, BadOptionsAndValuesGiveOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"passes", "--no-such-option"},
      {"passes", "--format", "xml"},
      {"passes", "--min-elevation", "high"},
      {"passes", "--min-elevation", "95"},
      {"passes", "--start", "21.01.2018"},
      {"passes", "--start", "2018-02-30T00:00Z"},
      {"passes", "--hours", "3", "--days", "1"},
      {"passes", "--hours", "0", "--start", "2018-01-21T00:00Z"},
      {"passes", "--station", "48.1,11.6"},
      {"passes", "--station", "95,11.6,500", "--start", "2018-01-21T00:00Z"},
      {"passes", "--jobs", "0"},
      {"passes", "--sat", "NO-SUCH-SAT", "--start", "2018-01-21T00:00Z"},
      {"passes", "--engine", "kepler", "--start", "1985-01-01T00:00Z"},
      {"predict"},
      {"predict", "--sat", "11", "--start", "2018-01-21T00:00Z"},
      {"predict", "--sat", "ISS", "--start", "2018-01-21T00:00:30Z"},
      {"predict", "--sat", "ISS", "--step", "0", "--start", "2018-01-21T00:00Z"},
      {"no-such-command"},
      {},
  };
  for (const auto& args : cases) {
    Outcome r = run(args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown << r.err;
    EXPECT_EQ(linesOf(r.err).size(), 1u) << shown << r.err;
    EXPECT_EQ(r.err.rfind("vellor", 0), 0u) << shown << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
  }
}

TEST_F(CommandLine, MissingFilesFailWithOneLineAndStatusOne) {
  struct Case {
    std::string remove;
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"SATBODN.DAT", {"passes", "--start", "2018-01-21T00:00Z"}, "SATBODN.DAT is not in this folder"},
      {"SATKEPN.DAT", {"passes", "--start", "2018-01-21T00:00Z"}, "SATKEPN.DAT is not in this folder"},
      {"", {"passes", "--elements", "no-such-file.tle", "--start", "2018-01-21T00:00Z"}, "no-such-file.tle"},
      {"SATBODN.DAT", {"predict", "--sat", "1", "--start", "2018-01-21T00:00Z"}, "SATBODN.DAT is not in this folder"},
      {"SATKEPN.DAT", {"predict", "--sat", "1", "--start", "2018-01-21T00:00Z"}, "SATKEPN.DAT is not in this folder"},
  };
  for (const Case& c : cases) {
    test_support::TempFolder here(fs::path(SOURCE_DIR) / "sample");
    fs::current_path(here.path);
    if (!c.remove.empty()) fs::remove(here.path / c.remove);
    Outcome r = run(c.args);
    fs::current_path(dir.path);
    EXPECT_EQ(r.status, 1) << c.says << r.err;
    EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(c.remove.empty() ? false : fs::exists(here.path / c.remove)) << "created " << c.remove;
  }
}

TEST_F(CommandLine, HelpAndVersionPrintAndSucceed) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"passes", "--help"}, {"predict", "--help"}, {"--version"}}) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_FALSE(r.out.empty());
  }
  EXPECT_NE(run({"passes", "--help"}).out.find("EAST positive"), std::string::npos);
  EXPECT_NE(run({"--help"}).out.find("predict"), std::string::npos);
  EXPECT_EQ(run({"--version"}).out, platform::versionText("vellor"));
}

// --help names the interactive program's --window and the data folder's
// --init; --window beside a subcommand or --init is a usage error.
TEST_F(CommandLine, HelpListsWindowAndInitAndWindowTakesNothingElse) {
  const std::string help = run({"--help"}).out;
  EXPECT_NE(help.find("\n  --window "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --init DIR "), std::string::npos) << help;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--window", "passes"}, {"passes", "--window"}, {"--window", "--init", "x"}}) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
    EXPECT_NE(r.err.find("--window"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "x"));
  }
}

TEST_F(CommandLine, CsvAndJsonHoldTheRowsOfTheText) {
  Outcome text = run(kDay), csv = run({"passes", "--start", "2018-01-21T00:00:00Z", "--format", "csv"}),
          json = run({"passes", "--start", "2018-01-21T00:00:00Z", "--format", "json"});
  ASSERT_EQ(text.status, 0);
  ASSERT_EQ(csv.status, 0);
  ASSERT_EQ(json.status, 0);
  std::vector<std::string> t = linesOf(text.out);
  ASSERT_GT(t.size(), 4u);
  EXPECT_EQ(t[0], "Station DL0XYZ Munich at 48.140 N, 11.580 E, 520 m");
  EXPECT_EQ(t[1], "Passes from 2018-01-21 00:00:00 to 2018-01-22 00:00:00 UTC, minimum elevation 0.0 deg");
  std::vector<std::string> rows(t.begin() + 4, t.end());
  while (!rows.empty() && (rows.back().empty() || rows.back()[0] == '*')) rows.pop_back();  // the legend
  std::map<std::string, int> sunWords;
  int visible = 0;
  std::vector<std::string> c = linesOf(csv.out);
  EXPECT_EQ(c[0],
            "satellite,catalogue_number,aos,aos_azimuth_deg,tca,max_elevation_deg,tca_azimuth_deg,los,"
            "los_azimuth_deg,duration_s,in_progress_at_start,in_progress_at_end,culminations,sunlit_at_aos,"
            "sunlit_at_tca,sunlit_at_los,visible");
  nlohmann::json doc = nlohmann::json::parse(json.out);
  ASSERT_EQ(c.size() - 1, rows.size());
  ASSERT_EQ(doc["passes"].size(), rows.size());
  EXPECT_EQ(doc["span"]["start"], "2018-01-21T00:00:00Z");
  EXPECT_EQ(doc["station"]["callsign"], "DL0XYZ");
  EXPECT_NEAR(doc["station"]["longitude_deg"].get<double>(), 11.58, 1e-3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    std::vector<std::string> f = splitCsv(c[i + 1]);
    ASSERT_EQ(f.size(), 17u);
    const nlohmann::json& p = doc["passes"][i];
    EXPECT_EQ(p["catalogue_number"].get<long>(), std::stol(f[1]));
    f.erase(f.begin() + 1);  // the rest as before the catalogue number came
    // A full name holds blanks: the row's words counted with the name as one.
    ASSERT_EQ(rows[i].rfind(f[0], 0), 0u);
    const std::string row = "NAME" + rows[i].substr(f[0].size());
    auto textTime = [](const std::string& iso) { return iso.substr(0, 10) + " " + iso.substr(11, 8); };
    // Times and names are the same text; numbers the same to their printed places
    // (the text rounds the engine's value to 0.1 and 1 degree, the data to 0.01).
    EXPECT_EQ(words(row, 0, 3), "NAME " + textTime(f[1]));
    EXPECT_EQ(words(row, 4, 2), textTime(f[3]));
    EXPECT_EQ(words(row, 8, 2), textTime(f[6]));
    auto azimuthNear = [](const std::string& shown, const std::string& data) {
      double d = std::fabs(std::stod(shown) - std::stod(data));
      return std::min(d, 360 - d) <= 0.51;
    };
    EXPECT_TRUE(azimuthNear(words(row, 3, 1), f[2]));
    EXPECT_NEAR(std::stod(words(row, 6, 1)), std::stod(f[4]), 0.051);
    EXPECT_TRUE(azimuthNear(words(row, 7, 1), f[5]));
    EXPECT_TRUE(azimuthNear(words(row, 10, 1), f[7]));
    EXPECT_EQ(p["satellite"], f[0]);
    EXPECT_EQ(p["aos"], f[1]);
    EXPECT_EQ(p["tca"], f[3]);
    EXPECT_EQ(p["los"], f[6]);
    EXPECT_NEAR(p["max_elevation_deg"].get<double>(), std::stod(f[4]), 1e-9);
    EXPECT_NEAR(p["aos_azimuth_deg"].get<double>(), std::stod(f[2]), 1e-9);
    EXPECT_EQ(p["duration_s"].get<long>(), std::stol(f[8]));
    EXPECT_EQ(p["in_progress_at_end"].get<bool>(), f[10] == "true");
    EXPECT_EQ(rows[i].find("up at end") != std::string::npos, f[10] == "true");
    // Every culmination in JSON, the highest at TCA; the text says when there are more than one.
    ASSERT_EQ(p["culminations"].size(), std::stoul(f[11]));
    ASSERT_GE(p["culminations"].size(), 1u);
    bool atTca = false;
    for (const nlohmann::json& k : p["culminations"]) atTca = atTca || k["time"] == f[3];
    EXPECT_TRUE(atTca);
    EXPECT_EQ(rows[i].find("culminations") != std::string::npos, p["culminations"].size() > 1);
    // The sunlight: the same in CSV and JSON, the text's word and mark from
    // it, the stays in the shadow within the pass and in step with the ends.
    EXPECT_EQ(p["sunlit_at_aos"].get<bool>(), f[12] == "true");
    EXPECT_EQ(p["sunlit_at_tca"].get<bool>(), f[13] == "true");
    EXPECT_EQ(p["sunlit_at_los"].get<bool>(), f[14] == "true");
    EXPECT_EQ(p["visible"].get<bool>(), f[15] == "true");
    const nlohmann::json& shadow = p["shadow"];
    const bool whole = shadow.size() == 1 && shadow[0]["enter"].is_null() && shadow[0]["leave"].is_null();
    const std::string word = words(row, 12, 1);
    EXPECT_EQ(word, std::string(shadow.empty() ? "sunlit"
                                : whole        ? "shadow"
                                               : "partly") +
                        (p["visible"].get<bool>() ? "*" : ""));
    ++sunWords[word.substr(0, 6)];
    visible += p["visible"].get<bool>();
    EXPECT_EQ(p["sunlit_at_aos"].get<bool>(), shadow.empty() || !shadow.front()["enter"].is_null());
    EXPECT_EQ(p["sunlit_at_los"].get<bool>(), shadow.empty() || !shadow.back()["leave"].is_null());
    for (const nlohmann::json& span : shadow)
      for (const char* end : {"enter", "leave"})
        if (!span[end].is_null()) {
          EXPECT_GE(span[end].get<std::string>(), f[1]);
          EXPECT_LE(span[end].get<std::string>(), f[6]);
        }
  }
  EXPECT_EQ(doc["satellites"].size(), 9u);
  // The sample's day over Munich has passes of every kind, and a legend for the mark.
  EXPECT_GT(sunWords["sunlit"], 0);
  EXPECT_GT(sunWords["partly"], 0);
  EXPECT_GT(sunWords["shadow"], 0);
  EXPECT_GT(visible, 0);
  EXPECT_NE(text.out.find("\n* visible: in sunlight while the Sun is 6 deg or more below the horizon\n"),
            std::string::npos);
}

TEST_F(CommandLine, AStationByLocatorIsGivenToFourDecimals) {
  Outcome json = run({"passes", "--start", "2018-01-21T00:00:00Z", "--station", "FN31pr,30,W1AW", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["station"]["latitude_deg"].get<double>(), 41.7292);
  EXPECT_EQ(doc["station"]["longitude_deg"].get<double>(), -72.7083);
  EXPECT_EQ(doc["station"]["callsign"], "W1AW");
  Outcome text = run({"passes", "--start", "2018-01-21T00:00:00Z", "--station", "41.7N,72.7W,30,W1AW"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(linesOf(text.out).at(0), "Station W1AW at 41.700 N, 72.700 W, 30 m");
}

TEST_F(CommandLine, OnlyTheNamedSatellitesInTimeOrderFromTheMinimumElevation) {
  Outcome r = run({"passes", "--start", "2018-01-21T00:00:00Z", "--sat", "iss", "--sat", "AO-91", "--min-elevation",
                   "30", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> c = linesOf(r.out);
  ASSERT_GT(c.size(), 3u);
  std::string last;
  for (std::size_t i = 1; i < c.size(); ++i) {
    std::vector<std::string> f = splitCsv(c[i]);
    // Shown by their full names, with their numbers.
    EXPECT_TRUE((f[0] == "ISS (ZARYA)" && f[1] == "25544") || (f[0] == "FOX-1B (AO-91)" && f[1] == "43017")) << c[i];
    f.erase(f.begin() + 1);
    EXPECT_GE(std::stod(f[4]), 30.0);
    EXPECT_GE(f[1], last);
    last = f[1];
  }
}

TEST_F(CommandLine, AnElementFileHasNoLimitOfTwentySatellites) {
  // The sample's whole bulletin: 83 element sets of January 2018, read by
  // getbul's readers, with the station given on the command line.
  Outcome r = run({"passes", "--elements", "NASADATA.ORB", "--start", "2018-01-21T00:00:00Z", "--hours", "2",
                   "--station", "48.14,11.58,520", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["satellites"].size(), 83u);
  EXPECT_EQ(doc["satellites"][0]["name"], "UOSAT 2 (UO-11)");
  EXPECT_GT(doc["passes"].size(), 20u);
  Outcome one = run({"passes", "--elements", "NASADATA.ORB", "--start", "2018-01-21T00:00:00Z", "--hours", "2",
                     "--station", "48.14,11.58,520", "--sat", "uosat 2 (uo-11)", "--format", "json"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(nlohmann::json::parse(one.out)["satellites"].size(), 1u);
}

TEST_F(CommandLine, OldElementSetsAreSkippedWithOneLineEach) {
  // The interactive program's engine counts days from the start of the epoch's year.
  Outcome r = run({"passes", "--engine", "kepler", "--start", "2026-06-01T00:00:00Z"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> e = linesOf(r.err);
  ASSERT_EQ(e.size(), 10u) << r.err;                                           // nine sets, then why nothing is left
  EXPECT_EQ(e[2], "elements of ISS (ZARYA) are from 2018: too old for 2026");  // the name the list gives
  // A span in the year after the epoch still takes them.
  Outcome next =
      run({"passes", "--engine", "kepler", "--start", "2019-01-01T00:00:00Z", "--sat", "ISS", "--hours", "2"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(next.err.empty());
}

TEST_F(CommandLine, AnOldSetIsSkippedAndTheOthersGoOn) {
  // Today's sets (December 2026) and one of the sample's 2018 bulletin.
  std::string today = test_support::readFile(fs::path(SOURCE_DIR) / "tests/fixtures/elements/celestrak.tle");
  std::string old =
      "UOSAT 2 (UO-11)\n"
      "1 14781U 84021B   18020.70748358  .00000070  00000-0  14796-4 0  9997\n";
  std::vector<std::string> bulletin = linesOf(dir.read("NASADATA.ORB"));
  for (std::size_t i = 0; i + 1 < bulletin.size(); ++i)
    if (bulletin[i].rfind("1 14781U", 0) == 0) old += bulletin[i + 1].substr(0, 69) + "\n";
  dir.write("mixed.tle", today + old);
  Outcome r = run({"passes", "--engine", "kepler", "--elements", "mixed.tle", "--start", "2026-12-21T00:00:00Z",
                   "--station", "48.14,11.58,520", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "elements of UOSAT 2 (UO-11) are from 2018: too old for 2026\n");
  nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["satellites"].size(), 2u);
  EXPECT_EQ(doc["satellites"][0]["name"], "ISS (ZARYA)");
  EXPECT_GT(doc["passes"].size(), 3u);
}

TEST_F(CommandLine, AStationWhereTheSatelliteNeverRisesIsSaid) {
  Outcome r = run({"passes", "--start", "2018-01-21T00:00:00Z", "--sat", "ISS", "--station", "-89,0,0,VK0XX,Pole"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Station VK0XX Pole at 89.000 S, 0.000 E, 0 m"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("No passes."), std::string::npos);
  EXPECT_NE(r.out.find("ISS (ZARYA) never rises above 0.0 deg in this span"), std::string::npos) << r.out;
}

TEST_F(CommandLine, LocalTimesCarryTheirOffset) {
  const char* old = std::getenv("TZ");
  std::string keep = old ? old : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  Outcome r = run({"passes", "--engine", "kepler", "--start", "2018-01-21T01:00:00", "--local", "--sat", "ISS",
                   "--format", "json"});
  if (old)
    ::setenv("TZ", keep.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["span"]["start"], "2018-01-21T01:00:00+01:00");  // 00:00 UTC
  EXPECT_EQ(doc["passes"][0]["aos"], "2018-01-21T01:42:17+01:00");
}

// The dialogue's answers and the options that stand for them.
struct PredictCase {
  std::string keys;  // year, month, day, hour, minute, span h, span min, step, minimum elevation
  std::string sat;   // number the dialogue lists
  std::string freqKeys;
  std::vector<std::string> options;
};

TEST_F(CommandLine, PredictWritesWhatTheDialogueWritesToSatdataTxt) {
  const std::vector<PredictCase> cases = {
      {"2018\r1\r21\r0\r0\r24\r0\r1\r\r", "3", "\r", {"--sat", "3", "--start", "2018-01-21T00:00Z"}},
      {"2018\r1\r21\r12\r30\r6.5\r0\r0.5\r10\r",
       "4",
       "145.85\r",
       {"--sat", "so-50", "--start", "2018-01-21T12:30Z", "--hours", "6.5", "--step", "0.5", "--min-elevation", "10",
        "--freq", "145.85"}},
      {"2019\r1\r1\r23\r0\r30\r0\r2\r-2\r",
       "9",
       "\r",
       {"--sat", "AO-91", "--start", "2019-01-01T23:00Z", "--hours", "30", "--step", "2", "--min-elevation", "-2"}},
  };
  for (const PredictCase& pc : cases) {
    platform::HeadlessPc h(dir.path);
    state::Vellor v(h.pc);
    prediction::PrinterService printer;
    h.type(pc.keys + "F" + pc.sat + "\r" + pc.freqKeys + "C\r" + "N");
    prediction::runPrediction(v, printer);
    std::string dialogue = dir.read("SATDATA.TXT");
    ASSERT_GT(dialogue.size(), 500u);
    std::vector<std::string> args = {"predict", "-o", "report.txt"};
    args.insert(args.end(), pc.options.begin(), pc.options.end());
    Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.read("report.txt") == dialogue) << pc.options[1];
    std::vector<std::string> plain = {"predict"};
    plain.insert(plain.end(), pc.options.begin(), pc.options.end());
    EXPECT_TRUE(run(plain).out == dialogue);
  }
}

TEST_F(CommandLine, PredictTakesTheDialoguesNumberOrAnyNameOrTheCatalogueNumber) {
  auto report = [](const std::string& sat) {
    return run({"predict", "--sat", sat, "--start", "2018-01-21T00:00Z", "--hours", "2"});
  };
  const Outcome third = report("3");  // the catalogue's third entry, as the dialogue lists it
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_NE(third.out.find("ORBIT DATA for   ISS"), std::string::npos);
  for (const char* sat : {"25544", "ISS", "iss (zarya)", "Zarya"}) {
    const Outcome o = report(sat);
    EXPECT_EQ(o.status, 0) << sat << o.err;
    EXPECT_EQ(o.out, third.out) << sat;
  }
  const Outcome none = report("21");  // above 20 a number is a catalogue number
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.rfind("vellor predict: --sat 21: no such satellite in the element sets", 0), 0u) << none.err;
  const Outcome beyond = report("12");  // the dialogue's numbers, beyond the catalogue's 9
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("the catalogue lists 1 to 9"), std::string::npos) << beyond.err;
}

TEST_F(CommandLine, PredictRowsAsDataAreTheRowsOfTheReport) {
  const std::vector<std::string> base = {"predict", "--sat", "ISS", "--start", "2018-01-21T00:00Z", "--hours", "3"};
  Outcome text = run(base);
  // The rows of the report's own engine; without --engine the data are SGP4's here.
  std::vector<std::string> csvArgs = base, jsonArgs = base;
  csvArgs.insert(csvArgs.end(), {"--format", "csv", "--engine", "kepler"});
  jsonArgs.insert(jsonArgs.end(), {"--format", "json", "--engine", "kepler"});
  Outcome csv = run(csvArgs), json = run(jsonArgs);
  ASSERT_EQ(csv.status, 0);
  ASSERT_EQ(json.status, 0);
  // The report's data rows: HHMM:SS and then the numbers.
  std::vector<std::string> rows;
  for (const std::string& l : linesOf(text.out))
    if (l.size() >= 63 && l[4] == ':' && std::isdigit(static_cast<unsigned char>(l[0]))) rows.push_back(l);
  std::vector<std::string> c = linesOf(csv.out);
  nlohmann::json doc = nlohmann::json::parse(json.out);
  ASSERT_GT(rows.size(), 10u);
  ASSERT_EQ(c.size() - 1, rows.size());
  ASSERT_EQ(doc["rows"].size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> f = splitCsv(c[i + 1]);
    std::string hhmmss = f[0].substr(11, 2) + f[0].substr(14, 2) + ":" + f[0].substr(17, 2);
    EXPECT_EQ(rows[i].substr(0, 7), hhmmss);
    EXPECT_EQ(std::stol(rows[i].substr(10, 3)), std::lround(std::nearbyint(std::stod(f[2]))) % 361);
    EXPECT_EQ(std::stol(rows[i].substr(16, 3)), static_cast<long>(std::nearbyint(std::stod(f[3]))));
    EXPECT_EQ(doc["rows"][i]["time"], f[0]);
    EXPECT_DOUBLE_EQ(doc["rows"][i]["elevation_deg"].get<double>(), std::stod(f[3]));
  }
}

TEST_F(CommandLine, PredictRowsAsDataCarryTheReportsOwnNumbers) {
  // The Kepler rows of csv and json against the rows the dialogue's own run
  // computes (prediction::runReport, as the first request of a program
  // run): the same instants, every 32-bit number bit for bit, the range
  // rate's Doppler shift from step to step with the first step's from the
  // fresh memory. Cases: the epoch year's scale and the one after it (2019
  // on 2018's elements), the year's end, steps that are not whole minutes
  // or seconds, minimum elevations below the horizon and above, --freq.
  struct RowsCase {
    int sat;  // the dialogue's number
    int year, month, day, hour, minute;
    double hours;
    float stepMinutes, minElevation, freqMHz;  // freq 0: the catalogue's
  };
  const std::vector<RowsCase> cases = {
      {3, 2018, 1, 21, 0, 0, 24, 1, 0, 0},       {3, 2018, 1, 21, 12, 30, 6.5, 0.1f, -90, 437.8f},
      {5, 2018, 12, 31, 20, 0, 30, 2, -2, 0},    {9, 2019, 1, 1, 23, 0, 48, 7.3f, 5, 145.85f},
      {1, 2018, 1, 22, 3, 17, 48, 0.37f, -5, 0},
  };
  for (const RowsCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.sat) + " " + std::to_string(k.year) + "-" + std::to_string(k.month) + "-" +
                 std::to_string(k.day));
    platform::HeadlessPc h(dir.path);
    state::Vellor v(h.pc);
    v.station = data::loadStation(h.pc);
    v.observer = engine::setUpObserver(v.constants, v.station);
    std::vector<records::ElementRecord> entries = data::readCatalogueEntries(h.pc);
    if (k.freqMHz != 0) entries[static_cast<std::size_t>(k.sat - 1)].beaconFreq = k.freqMHz;
    for (std::size_t i = 0; i < entries.size(); ++i) v.catalogue.entries[i] = entries[i];
    v.catalogue.stopSlot = static_cast<int>(entries.size()) + 1;
    prediction::RequestEntries in =
        test_support::entries(static_cast<float>(k.year), static_cast<float>(k.month), static_cast<float>(k.day),
                              k.hour, static_cast<float>(k.minute), k.hours, 0, k.stepMinutes, k.minElevation);
    in.satellite = k.sat;
    const prediction::PredictionRequest request = prediction::requestFrom(in);
    ASSERT_TRUE(engine::checkSiderealYears(v.siderealTable, request.year));
    std::vector<prediction::ReportRow> report;
    prediction::OutputChannel ch = prediction::collectingChannel([](std::string_view) {});
    prediction::runReport(v, request, ch, [&](const prediction::ReportRow& r) { report.push_back(r); });
    ASSERT_GT(report.size(), 10u);

    char start[32];
    std::snprintf(start, sizeof start, "%04d-%02d-%02dT%02d:%02dZ", k.year, k.month, k.day, k.hour, k.minute);
    std::vector<std::string> args = {"predict",
                                     "--engine",
                                     "kepler",
                                     "--sat",
                                     std::to_string(k.sat),
                                     "--start",
                                     start,
                                     "--hours",
                                     std::to_string(k.hours),
                                     "--step",
                                     std::to_string(k.stepMinutes),
                                     "--min-elevation",
                                     std::to_string(k.minElevation)};
    if (k.freqMHz != 0) args.insert(args.end(), {"--freq", std::to_string(k.freqMHz)});
    std::vector<std::string> csvArgs = args, jsonArgs = args;
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});
    jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
    const Outcome csv = run(csvArgs), json = run(jsonArgs);
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    const nlohmann::json rows = nlohmann::json::parse(json.out)["rows"];
    ASSERT_EQ(lines.size() - 1, report.size());
    ASSERT_EQ(rows.size(), report.size());
    for (std::size_t i = 0; i < report.size(); ++i) {
      const engine::TrackPoint& p = report[i].point;
      struct Field {
        const char* key;
        std::size_t column;  // in the CSV
        float value;
      };
      const Field fields[] = {{"azimuth_deg", 2, p.azimuth},
                              {"elevation_deg", 3, p.elevation},
                              {"doppler_hz", 4, p.doppler},
                              {"range_km", 5, p.range},
                              {"height_km", 6, p.height},
                              {"latitude_deg", 7, p.latitude},
                              {"west_longitude_deg", 8, p.longitude},
                              {"phase", 9, p.phase},
                              {"orbit", 10, p.orbitNumber}};
      const std::vector<std::string> f = splitCsv(lines[i + 1]);
      ASSERT_EQ(f.size(), 12u);
      const nlohmann::json& row = rows[i];
      EXPECT_EQ(row["day_number"].get<double>(), report[i].T) << i;
      EXPECT_EQ(row["time"], f[0]);
      for (const Field& x : fields) {
        EXPECT_EQ(std::stof(f[x.column]), x.value) << i << " " << x.key;
        EXPECT_EQ(static_cast<float>(row[x.key].get<double>()), x.value) << i << " " << x.key;
      }
    }
  }
}

// Unix seconds of an ISO 8601 UTC time of the outputs (2018-01-21T00:42:17Z).
std::int64_t unixOfIso(const std::string& iso) {
  platform::CivilTime t;
  t.year = std::stoi(iso.substr(0, 4)), t.month = std::stoi(iso.substr(5, 2)), t.day = std::stoi(iso.substr(8, 2));
  t.hour = std::stoi(iso.substr(11, 2)), t.minute = std::stoi(iso.substr(14, 2)),
  t.second = std::stoi(iso.substr(17, 2));
  return platform::unixMsFromCivil(t) / 1000;
}

TEST_F(CommandLine, PredictRowsSayWhetherTheSatelliteIsSunlitAsThePassListDoes) {
  // Each row's `sunlit` (the umbra at that instant) against the pass
  // list's stays in the shadow (edges found by bisection), for a day of
  // NOAA 19 on both engines (dawn passes that leave the shadow); rows
  // within 2 s of an edge are left out.
  struct Engine {
    std::vector<std::string> predict, passes;
  };
  const std::vector<Engine> engines = {
      {{"predict", "--sat", "NOAA_19"}, {"passes", "--sat", "NOAA_19"}},
      {{"predict", "--engine", "sgp4", "--elements", "NASADATA.ORB", "--sat", "NOAA 19"},
       {"passes", "--engine", "sgp4", "--elements", "NASADATA.ORB", "--sat", "NOAA 19"}},
  };
  for (const Engine& e : engines) {
    SCOPED_TRACE(e.predict[2]);
    std::vector<std::string> predict = e.predict, list = e.passes;
    predict.insert(predict.end(), {"--start", "2018-01-21T00:00Z", "--hours", "24", "--format", "json"});
    list.insert(list.end(), {"--start", "2018-01-21T00:00Z", "--hours", "24", "--format", "json"});
    Outcome rowsOut = run(predict), passesOut = run(list);
    ASSERT_EQ(rowsOut.status, 0) << rowsOut.err;
    ASSERT_EQ(passesOut.status, 0) << passesOut.err;
    nlohmann::json rows = nlohmann::json::parse(rowsOut.out)["rows"],
                   found = nlohmann::json::parse(passesOut.out)["passes"];
    int checked = 0, lit = 0;
    for (const nlohmann::json& row : rows) {
      const std::int64_t t = unixOfIso(row["time"]);
      for (const nlohmann::json& p : found) {
        const std::int64_t aos = unixOfIso(p["aos"]), los = unixOfIso(p["los"]);
        if (t < aos || t > los) continue;
        bool inShadow = false, nearEdge = false;
        for (const nlohmann::json& span : p["shadow"]) {
          const std::int64_t enter = span["enter"].is_null() ? aos : unixOfIso(span["enter"]);
          const std::int64_t leave = span["leave"].is_null() ? los : unixOfIso(span["leave"]);
          inShadow = inShadow || (t >= enter && t <= leave);
          nearEdge = nearEdge || (!span["enter"].is_null() && std::llabs(t - enter) <= 2) ||
                     (!span["leave"].is_null() && std::llabs(t - leave) <= 2);
        }
        if (nearEdge) continue;
        EXPECT_EQ(row["sunlit"].get<bool>(), !inShadow) << row["time"];
        ++checked;
        lit += !inShadow;
      }
    }
    EXPECT_GT(checked, 30);
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, checked - 5);
  }
}

}  // namespace
