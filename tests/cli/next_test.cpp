// SPDX-License-Identifier: GPL-3.0-or-later
// vellor next in-process: the countdown and compass words, the alert
// schedule and a hook's environment, the list against vellor passes, the
// JSON and CSV countdowns, the sky plot's dots, the live view's frame, and
// the table of bad options (which are refused before anything is computed).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "cli/alerts.h"
#include "cli/countdown.h"
#include "cli/next_view.h"
#include "cli/options.h"
#include "cli/sky_plot.h"
#include "in_sample_folder.h"
#include "support/temp_folder.h"

namespace {

using cli_test::InSampleFolder;

// The sample's ISS over the sample station: AOS 2018-01-21T00:42:17Z at
// azimuth 291, LOS 00:53:03 at 104 (as vellor passes finds it).
constexpr std::int64_t kAos = 1516495337;
// 646 seconds after kAos, a pass of 10:46; the alert and JSON tests below count from these two
// values.
constexpr std::int64_t kLos = 1516495983;

// Hours appear only from 3600 seconds on, and the leading figure is not padded: 3599 gives 59:59,
// 3753 gives 1:02:33. Both ends belong to the pass, so now equal to aos already reads as up, and
// now equal to los still does, with 0:00 left.
TEST(Countdown, Texts) {
  const struct {
    std::int64_t now, aos, los;
    const char* text;
  } cases[] = {
      {0, 3753, 4000, "in 1:02:33"},
      {0, 250, 900, "in 4:10"},
      {0, 3600, 4000, "in 1:00:00"},
      {0, 3599, 4000, "in 59:59"},
      {0, 59, 600, "in 0:59"},
      {0, 1, 600, "in 0:01"},
      {100, 100, 350, "up, LOS in 4:10"},
      {200, 100, 3953, "up, LOS in 1:02:33"},
      {350, 100, 350, "up, LOS in 0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::countdownText(c.now, c.aos, c.los), c.text) << c.aos - c.now;
}

// Eight sectors of 45 degrees, each centred on its point and owning its lower edge: 22.4 is still
// north, 22.5 is north-east, and 337.5 is north again. Azimuths outside 0 to 360 wrap, so -45
// reads as 315.
TEST(Countdown, CompassPoints) {
  const struct {
    double az;
    const char* point;
    const char* words;
  } cases[] = {{0, "N", "north"},           {22.4, "N", "north"},      {22.5, "NE", "north-east"},
               {90, "E", "east"},           {135, "SE", "south-east"}, {180, "S", "south"},
               {225, "SW", "south-west"},   {291, "W", "west"},        {315, "NW", "north-west"},
               {337.4, "NW", "north-west"}, {337.5, "N", "north"},     {359.9, "N", "north"},
               {360, "N", "north"},         {-45, "NW", "north-west"}};
  for (const auto& c : cases) {
    EXPECT_EQ(cli::compassPoint(c.az), c.point) << c.az;
    EXPECT_EQ(cli::compassWords(c.az), c.words) << c.az;
  }
}

// The elevation is rounded to whole degrees, with 63.5 going up to 64. One minute takes the
// singular, and zero minutes turns into "now".
TEST(Countdown, Announcements) {
  EXPECT_EQ(cli::announcementText("ISS", 2, 315, 45.3),
            "ISS rises in 2 minutes in the north-west, maximum elevation 45 degrees");
  EXPECT_EQ(cli::announcementText("AO-91", 1, 10, 63.5),
            "AO-91 rises in 1 minute in the north, maximum elevation 64 degrees");
  EXPECT_EQ(cli::announcementText("ISS", 0, 291, 65.7), "ISS rises now in the west, maximum elevation 66 degrees");
}

// The fields run name, catalogue number, AOS, LOS, azimuth at AOS, azimuth at LOS, maximum
// elevation. The azimuths fall in the west and east sectors, which the spoken lines below rely on.
cli::AlertPass issPass() { return {"ISS", 25544, kAos, kLos, 290.8, 104.2, 65.71}; }

// The window leaves out from and includes to. When each look starts where the last one ended, an
// event is therefore delivered once: with two minutes' notice, a look ending at kAos - 120 yields
// the alert and the one starting there does not.
TEST(Alerts, TheScheduleBeforeAndAtEachPass) {
  using cli::AlertEvent;
  const struct {
    int minutes;
    std::int64_t from, to;
    std::vector<std::pair<AlertEvent, std::int64_t>> due;
  } cases[] = {
      {2, kAos - 200, kAos - 121, {}},
      {2, kAos - 200, kAos - 120, {{AlertEvent::Alert, kAos - 120}}},
      {2, kAos - 120, kAos - 1, {}},  // the alert's own second was already looked at
      {2, kAos - 1, kAos, {{AlertEvent::Aos, kAos}}},
      {2, kAos - 300, kLos, {{AlertEvent::Alert, kAos - 120}, {AlertEvent::Aos, kAos}, {AlertEvent::Los, kLos}}},
      {0, kAos - 300, kAos, {{AlertEvent::Aos, kAos}}},  // 0: at AOS only
      {10, kAos - 601, kAos - 599, {{AlertEvent::Alert, kAos - 600}}},
      {2, kAos, kLos - 1, {}},  // started while it is up: only its LOS comes, later
  };
  for (const auto& c : cases) {
    std::vector<std::pair<AlertEvent, std::int64_t>> got;
    // Only the event and its time are compared; the pass carried along in each due alert is left
    // to the hook tests.
    for (const cli::DueAlert& d : cli::alertsDue({issPass()}, c.minutes, c.from, c.to))
      got.emplace_back(d.event, d.atUnix);
    // Printed relative to AOS, so a failing window reads as small offsets such as -200 -121.
    EXPECT_EQ(got, c.due) << c.minutes << " " << c.from - kAos << " " << c.to - kAos;
  }
}

TEST(Alerts, TheHookEnvironmentIsThePass) {
  const platform::Environment env = cli::hookEnvironment({cli::AlertEvent::Aos, kAos, issPass()});
  // The order counts here, as the checks below pick entries 1 and 6 by position. Angles carry one
  // decimal, so 65.71 becomes 65.7, and times are written in UTC.
  const platform::Environment want{{"VELLOR_SAT", "ISS"},
                                   {"VELLOR_CATALOGUE_NUMBER", "25544"},
                                   {"VELLOR_AOS", "2018-01-21T00:42:17Z"},
                                   {"VELLOR_LOS", "2018-01-21T00:53:03Z"},
                                   {"VELLOR_AOS_AZIMUTH", "290.8"},
                                   {"VELLOR_MAX_ELEVATION", "65.7"},
                                   {"VELLOR_EVENT", "aos"}};
  EXPECT_EQ(env, want);
  cli::AlertPass unknown = issPass();
  unknown.catalogueNumber = 0;
  // An unknown number leaves the variable present but empty, so a hook does not see a 0 that looks
  // like a real number.
  EXPECT_EQ(cli::hookEnvironment({cli::AlertEvent::Los, kLos, unknown})[1].second, "");
  EXPECT_EQ(cli::hookEnvironment({cli::AlertEvent::Los, kLos, unknown})[6].second, "los");
}

// The alerter with real children: a hook's output comes back as lines, a
// failing status is said, one still running at the next event is said once
// and left running; bell and lines at the alert and at AOS, a line at LOS.
TEST(Alerts, HooksAreStartedSaidAndNeverWaitedFor) {
  cli::AlertOptions o;
  // The single quotes keep the script one argument to sh, and that sh expands the variables from
  // the hook's environment. The output is therefore "alert for ISS", and the exit status 3 is what
  // the failure line must report.
  o.onAlert = "sh -c 'echo \"$VELLOR_EVENT for $VELLOR_SAT\"; exit 3'";
  // Long enough to be still running when the later events are delivered.
  o.onAos = "sleep 30";
  o.minutes = 2;
  std::optional<cli::AlertSettings> settings = cli::alertSettingsOf(o, false);
  ASSERT_TRUE(settings);
  cli::Alerter a = cli::makeAlerter(*settings, true);
  std::vector<std::string> said;
  int bells = 0;
  // The sinks hold references to said and bells, so both must outlive each call that is given
  // them.
  const cli::AlertSinks sinks{[&](const std::string& line) { said.push_back(line); }, [&] { ++bells; }};
  // Children finish in their own time, so the alerter is polled every 10 ms until the condition
  // holds. After 2000 rounds, at least 20 seconds, it gives up silently and the expectations that
  // follow report the failure.
  const auto pollUntil = [&](const std::function<bool()>& ok) {
    for (int i = 0; i < 2000 && !ok(); ++i) {
      cli::pollAlerter(a, sinks);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  const auto saidLine = [&](const std::string& line) { return std::count(said.begin(), said.end(), line); };
  cli::deliverAlert(a, {cli::AlertEvent::Alert, kAos - 120, issPass()}, sinks);
  // The status line is awaited, not the output line; the check on "alert for ISS" thus also
  // requires that output to have been passed on by the time the failure is said.
  pollUntil([&] { return saidLine("--on-alert hook for ISS failed with status 3") > 0; });
  EXPECT_EQ(saidLine("ISS rises in 2 minutes in the west, maximum elevation 66 degrees"), 1);
  EXPECT_EQ(saidLine("alert for ISS"), 1);  // its output, passed on
  EXPECT_EQ(saidLine("--on-alert hook for ISS failed with status 3"), 1);
  cli::deliverAlert(a, {cli::AlertEvent::Aos, kAos, issPass()}, sinks);
  // The finished alert hook must be gone from the list by now, leaving just the sleeper. The
  // assertion also protects the front() call below.
  ASSERT_EQ(a.children.size(), 1u);
  // Kept now because the process is signalled and reaped by this test after the alerter has ended.
  const pid_t sleeper = a.children.front().child.pid;
  cli::deliverAlert(a, {cli::AlertEvent::Los, kLos, issPass()}, sinks);
  // A second event while the sleeper runs: the still-running line must not be repeated, which is
  // why its count below is 1 after two deliveries.
  cli::deliverAlert(a, {cli::AlertEvent::Alert, kLos + 60, issPass()}, sinks);
  EXPECT_EQ(saidLine("--on-aos hook for ISS is still running; it is left running"), 1);
  EXPECT_EQ(saidLine("ISS sets now in the east"), 1);
  EXPECT_EQ(bells, 3);  // two alerts and the AOS
  cli::endAlerter(a, sinks);
  // Signal 0 sends nothing and only asks whether the process exists. The test then kills the
  // sleeper and waits for it, so that no child outlives the test.
  EXPECT_EQ(::kill(sleeper, 0), 0);  // left running
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
}

// The sample's catalogue alone: the interactive program's engine, whose
// numbers these tests know (with NASADATA.ORB beside it a run takes SGP4).
struct NextCommand : InSampleFolder {
  // The base SetUp has to run, since it records the folder that TearDown goes back to. The file is
  // removed from the temporary copy, so the sample itself stays whole.
  void SetUp() override {
    InSampleFolder::SetUp();
    std::filesystem::remove(dir.path / "NASADATA.ORB");
  }
};

// One line on standard error that names `word`, status 2, nothing on standard output.
void expectRefused(const cli_test::Outcome& r, const std::string& word, const std::string& what) {
  EXPECT_EQ(r.status, 2) << what << ": " << r.err;
  // Counting newlines catches both a missing line end and a second line, such as a usage text
  // after the message.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
  EXPECT_NE(r.err.find(word), std::string::npos) << what << ": " << r.err;
  EXPECT_EQ(r.out, "") << what;
}

TEST_F(NextCommand, BadOptionsAreOneLineAndStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"next", "--alert-minutes", "-1"}, "--alert-minutes"},
      {{"next", "--alert-minutes", "x"}, "--alert-minutes"},
      {{"next", "--watch", "--alert-minutes", "-10"}, "--alert-minutes"},
      {{"next", "--on-aos", "no-such-hook-here --now"}, "no-such-hook-here"},
      {{"next", "--on-los", "/no/such/folder/hook"}, "/no/such/folder/hook"},
      {{"next", "--on-alert", "./SATKEPN.DAT"}, "./SATKEPN.DAT"},  // there, but not a program
      {{"next", "--on-aos", "notify 'unclosed"}, "--on-aos"},
      {{"next", "--on-aos", "  "}, "--on-aos"},
      {{"next", "--hours", "0"}, "--hours"},
      {{"next", "--format", "xml"}, "--format"},
      {{"next", "--min-elevation", "91"}, "--min-elevation"},
      {{"next", "--watch", "--start", "2018-01-21T00:40:00Z"}, "--watch: standard input is not a terminal"},
      {{"track", "--sat", "ISS", "--alert-minutes", "-2"}, "--alert-minutes"},
      {{"track", "--sat", "ISS", "--on-los", "no-such-hook-here"}, "no-such-hook-here"},
  };
  // The label joins the second and third arguments, so each case needs at least three.
  for (const auto& c : cases) expectRefused(run(c.args), c.named, c.args[1] + " " + c.args[2]);
}

// With no data files in the working folder, a reader that ran first would complain about those
// instead. Finding the hook's name in the single error line shows that the hook was checked
// earlier.
TEST_F(NextCommand, AHookIsLookedForBeforeAnythingElse) {
  test_support::TempFolder empty;  // no SATKEPN.DAT, no SATBODN.DAT
  std::filesystem::current_path(empty.path);
  expectRefused(run({"next", "--on-aos", "no-such-hook-here"}), "no-such-hook-here", "empty folder");
  expectRefused(run({"track", "--sat", "ISS", "--on-alert", "no-such-hook-here"}), "no-such-hook-here", "track");
  expectRefused(run({"next", "--watch", "--alert-minutes", "-1"}), "--alert-minutes", "watch");
}

TEST_F(NextCommand, TheNextPassAndItsCountdownAreThoseOfPasses) {
  // Both commands get the same start and span, and the first table row is held against the first
  // JSON pass field by field.
  for (const std::string start : {"2018-01-21T00:30:00Z", "2018-01-21T01:30:00Z", "2018-01-21T05:17:00Z"}) {
    const cli_test::Outcome next = run({"next", "--start", start, "--hours", "6"});
    const cli_test::Outcome json = run({"passes", "--start", start, "--hours", "6", "--format", "json"});
    ASSERT_EQ(next.status, 0) << next.err;
    const nlohmann::json first = nlohmann::json::parse(json.out)["passes"][0];
    const std::int64_t startUnix = cli::parseInstant(start, false, "").unixSeconds;
    const std::int64_t aos = cli::parseInstant(first["aos"].get<std::string>(), false, "").unixSeconds;
    std::istringstream lines(next.out);
    std::string line;
    // Reads five lines into the same string, so what remains is the row of the first pass.
    for (int i = 0; i < 5; ++i) std::getline(lines, line);  // station, span, blank, heading, first pass
    // Turns 2018-01-21T00:42:17Z into 2018-01-21 00:42:17: the Z is cut off and the T at index 10
    // becomes a blank, as the table prints it.
    const std::string aosText = first["aos"].get<std::string>().substr(0, 19).replace(10, 1, " ");
    EXPECT_EQ(line.rfind(first["satellite"].get<std::string>() + " ", 0), 0u) << line;
    // LOS matters to countdownText only once a pass is up, so aos + 1 serves as a filler; this
    // holds while the first pass lies after the start. The blanks around the text stop a match
    // inside a longer figure.
    EXPECT_NE(line.find(" " + cli::countdownText(startUnix, aos, aos + 1) + " "), std::string::npos) << line;
    EXPECT_NE(line.find(aosText + "  " + cli::compassPoint(first["aos_azimuth_deg"].get<double>())), std::string::npos)
        << line;
    EXPECT_NE(line.find(cli::fixed(first["max_elevation_deg"].get<double>(), 1)), std::string::npos) << line;
    // Sunlit and visible as vellor passes finds them.
    const nlohmann::json& shadow = first["shadow"];
    // No shadow interval means sunlit throughout. A single interval with neither an entry nor an
    // exit covers the whole pass, and anything else is partly.
    const std::string sunlit = shadow.empty() ? "sunlit"
                               : shadow.size() == 1 && shadow[0]["enter"].is_null() && shadow[0]["leave"].is_null()
                                   ? "shadow"
                                   : "partly";
    const std::string visible = first["visible"].get<bool>() ? "yes" : "no";
    // The row ends with the sunlit word padded to 8 characters and then yes or no without padding.
    // For "yes" that is the last 11 characters, for example "sunlit", two blanks and "yes".
    EXPECT_EQ(line.substr(line.size() - 8 - visible.size()), sunlit + std::string(8 - sunlit.size(), ' ') + visible)
        << line;
  }
}

TEST_F(NextCommand, JsonIsThePassesDocumentWithCountdowns) {
  const std::string start = "2018-01-21T00:45:00Z";  // ISS is up
  const std::int64_t startUnix = cli::parseInstant(start, false, "").unixSeconds;
  const cli_test::Outcome next = run({"next", "--start", start, "--format", "json"});
  // The span is spelled out here but not for next, so the equal spans below also pin next's
  // default to 12 hours.
  const cli_test::Outcome passes = run({"passes", "--start", start, "--hours", "12", "--format", "json"});
  ASSERT_EQ(next.status, 0) << next.err;
  const nlohmann::json n = nlohmann::json::parse(next.out), p = nlohmann::json::parse(passes.out);
  EXPECT_EQ(n["station"], p["station"]);
  EXPECT_EQ(n["span"], p["span"]);
  const nlohmann::json& up = n["passes"][0];
  EXPECT_EQ(up["satellite"], "ISS");
  EXPECT_EQ(up["aos"], "2018-01-21T00:42:17Z");  // its real AOS, not the span's start
  EXPECT_EQ(up["in_progress_at_start"], true);
  // The start is 163 seconds after AOS, so this count is -163, while 483 seconds remain to LOS.
  EXPECT_EQ(up["seconds_to_aos"], kAos - startUnix);
  EXPECT_LT(up["seconds_to_aos"].get<long>(), 0);
  EXPECT_EQ(up["seconds_to_los"], kLos - startUnix);
  // After it, the same passes as vellor passes, each with the two counts.
  ASSERT_EQ(n["passes"].size(), p["passes"].size());
  // Starts at 1 because entry 0 is the pass in progress, checked by itself above.
  for (std::size_t i = 1; i < n["passes"].size(); ++i) {
    nlohmann::json mine = n["passes"][i];
    const std::int64_t aos = cli::parseInstant(mine["aos"].get<std::string>(), false, "").unixSeconds;
    const std::int64_t los = cli::parseInstant(mine["los"].get<std::string>(), false, "").unixSeconds;
    EXPECT_EQ(mine["seconds_to_aos"], aos - startUnix);
    EXPECT_EQ(mine["seconds_to_los"], los - startUnix);
    // Without its two extra fields each pass must equal the other document's entry entirely, so a
    // field added to only one of the commands fails here.
    mine.erase("seconds_to_aos");
    mine.erase("seconds_to_los");
    EXPECT_EQ(mine, p["passes"][i]) << i;
  }
}

TEST_F(NextCommand, CsvHasTheTwoCountdownColumns) {
  const cli_test::Outcome next = run({"next", "--start", "2018-01-21T00:45:00Z", "--format", "csv", "--sat", "ISS"});
  // Only the header of this output is used, so it does not matter that it covers all satellites
  // and not ISS alone.
  const cli_test::Outcome passes = run({"passes", "--start", "2018-01-21T00:45:00Z", "--format", "csv"});
  ASSERT_EQ(next.status, 0) << next.err;
  const std::string header = next.out.substr(0, next.out.find('\n'));
  EXPECT_EQ(header, passes.out.substr(0, passes.out.find('\n')) + ",seconds_to_aos,seconds_to_los");
  // Cuts out the second line: from just after the header's newline up to the next newline.
  const std::string first =
      next.out.substr(header.size() + 1, next.out.find('\n', header.size() + 1) - header.size() - 1);
  EXPECT_EQ(first.rfind("ISS,,2018-01-21T00:42:17Z,", 0), 0u) << first;  // no catalogue number in SATKEPN.DAT
  // The expected tail is 9 characters long, the same as the substr count; the two must change
  // together. The values are the -163 and 483 seconds of the JSON test.
  EXPECT_EQ(first.substr(first.size() - 9), ",-163,483") << first;
}

TEST(SkyPlot, Geometry) {
  const cli::SkyGeometry g = cli::skyGeometryFor(12);
  EXPECT_EQ(g.radiusDots, 19);  // 10 rows of 4 dots: 40 high, an odd diameter 39
  // 39 dots at two to a cell take 20 columns, and the border adds one on either side.
  EXPECT_EQ(g.cols, 22);
  const struct {
    double az, el;
    cli::Dot dot;
  } cases[] = {{0, 90, {19, 19}}, {123, 90, {19, 19}}, {0, 0, {19, 0}},    {90, 0, {38, 19}}, {180, 0, {19, 38}},
               {270, 0, {0, 19}}, {0, 30, {19, 6}},    {90, 60, {25, 19}}, {45, 0, {32, 6}},  {0, -5, {19, 0}}};
  // The zenith is the centre, and the distance from it grows evenly as elevation falls. At 30
  // degrees it is 19 * 60 / 90 = 12.67 dots, so due north lands on y = 19 - 12.67, rounded to 6.
  // East is to the right, the azimuth has no effect at 90 degrees, and an elevation below the
  // horizon is held at the rim.
  for (const auto& c : cases) EXPECT_EQ(cli::dotOf(g, {c.az, c.el}), c.dot) << c.az << " " << c.el;
}

// The dots of the frame's Braille cells in the block at (top, left).
bool dotSet(const platform::Frame& f, int top, int left, cli::Dot d) {
  // A cell holds 2 by 4 dots, and the extra 1 in each direction steps over the block's border.
  const platform::FrameCell c = f.cells[static_cast<std::size_t>((top + 1 + d.y / 4) * f.cols + left + 1 + d.x / 2)];
  // The mask runs in reading order, two bits to a dot row, which differs from the order of the
  // bits in the Unicode code point. Dot (19, 6) is in cell column 9, row 1, at bit 2 * 2 + 1 = 5.
  return (cli::dotsOfBraille(c.ch) >> (d.y % 4 * 2 + d.x % 2)) & 1u;
}

TEST(SkyPlot, TheTrackAndTheRingsLieWhereTheirAnglesPutThem) {
  const cli::SkyGeometry g = cli::skyGeometryFor(14);
  platform::Frame f = platform::blankFrame(40, 16);
  cli::SkyPlot plot;
  // An arch of 61 points from azimuth 250 to 310, which peaks at 60 degrees elevation when k is 30
  // and touches the horizon at both ends.
  for (int k = 0; k <= 60; ++k) plot.track.push_back({250.0 + k, 60.0 * std::sin(k / 60.0 * 3.14159)});
  cli::drawSkyPlot(f, 1, 2, g, plot);
  // The two end points are left out, since the AOS and LOS marks go there. The 2 and 3 in the cell
  // index are top + 1 and left + 1 for the block drawn at (1, 2).
  for (std::size_t k = 1; k + 1 < plot.track.size(); ++k) {
    const cli::Dot d = cli::dotOf(g, plot.track[k]);
    const platform::FrameCell& c = f.cells[static_cast<std::size_t>((2 + d.y / 4) * f.cols + 3 + d.x / 2)];
    if (c.ch < 0x2800) continue;  // a mark's letter
    EXPECT_TRUE(dotSet(f, 1, 2, d)) << k;
    // A cell has one ink for all its dots, so where the track crosses a ring the track's ink must
    // win.
    EXPECT_EQ(c.ink, platform::Ink::Track) << k;
  }
  // Only the dots are checked for the rings, not the ink, because a cell shared with the track has
  // the track's.
  for (double el : {0.0, 30.0, 60.0})
    for (double az = 0; az < 360; az += 7) {
      const cli::Dot d = cli::dotOf(g, {az, el});
      if (f.cells[static_cast<std::size_t>((2 + d.y / 4) * f.cols + 3 + d.x / 2)].ch < 0x2800) continue;  // AOS, LOS
      EXPECT_TRUE(dotSet(f, 1, 2, d)) << az << " " << el;
    }
  // N and S sit in the border rows, the block's first and last, in the cell column that holds the
  // centre dot.
  EXPECT_EQ(platform::rowText(f, 1).substr(3 + static_cast<std::size_t>(g.centreX / 2), 1), "N");
  EXPECT_EQ(platform::rowText(f, 1 + g.rows - 1).substr(3 + static_cast<std::size_t>(g.centreX / 2), 1), "S");
  // A character outside the Braille block counts as having no dots, so letters read as empty
  // cells.
  EXPECT_EQ(cli::dotsOfBraille(U'A'), 0u);
  EXPECT_EQ(cli::dotsOfBraille(0x28FF), 0xFFu);
  EXPECT_EQ(cli::dotsOfBraille(0x2801), 1u);     // dot 1: top left
  EXPECT_EQ(cli::dotsOfBraille(0x2880), 0x80u);  // dot 8: bottom right
}

TEST(NextView, TooSmallATerminalIsSaid) {
  // One column short is enough to refuse although the 30 rows would do. The message stands on the
  // middle row, 30 / 2, and needs no passes or other data, as the empty arguments show.
  const platform::Frame f = cli::drawNextView({}, {}, 79, 30);
  EXPECT_NE(platform::rowText(f, 15).find("Please make this terminal at least 80 x 24 characters (it is 79 x 30)"),
            std::string::npos);
}

}  // namespace
