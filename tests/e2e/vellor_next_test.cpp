// SPDX-License-Identifier: GPL-3.0-or-later
// vellor next in a real terminal (tmux) on a fixed clock (--start): the
// live view at 80 x 24 and 120 x 40 against vellor passes, the countdown
// second by second, the move to "up" at AOS, the sky plot's Braille cells
// read back against the engine's angles, a resize, q and SIGTERM giving the
// terminal back, Enter with hamlib's dummy daemons; hooks (a real program
// writing its environment, shell characters never run by a shell, a hook
// that fails or hangs), --speak through espeak-ng into a WAV file, and the
// alerts of vellor track.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/orbit.h"
#include "engine/timebase.h"
#include "passes/pass_finder.h"
#include "records/element_record.h"
#include "records/station.h"
#include "support/hamlib_daemon.h"
#include "support/printed_text.h"
#include "support/process.h"
#include "support/sample_reference.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;
using test_support::HamlibDaemon;
using test_support::iso;
using test_support::quotedIn;
using test_support::Reference;
using test_support::TempFolder;
using test_support::TmuxSession;
using test_support::unixOf;

namespace {

// The sample's ISS over the sample station: AOS 00:42:17 at 291, LOS 00:53:03.
constexpr std::int64_t kAos = 1516495337;  // 2018-01-21T00:42:17Z
constexpr std::int64_t kLos = 1516495983;  // 2018-01-21T00:53:03Z
constexpr int kTrackStepSeconds = 10;      // the view samples the track this often from AOS

std::string vellorCommand(const std::string& args) { return test_support::shellQuote(VELLOR_PATH) + " " + args; }

// The sample's catalogue alone: the interactive program's engine, as the
// Reference computes it (with NASADATA.ORB beside it a run takes SGP4).
struct InSample : ::testing::Test {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  void SetUp() override {
    if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    fs::remove(dir.path / "NASADATA.ORB");
  }
  test_support::TerminalOptions terminal(int cols, int rows) const {
    test_support::TerminalOptions t;
    t.columns = cols;
    t.rows = rows;
    t.folder = dir.path;
    t.wait = std::chrono::seconds(40);
    return t;
  }
  // The first pass of `vellor passes` over the span, as JSON.
  nlohmann::json firstPass(const std::string& args) const {
    test_support::ProcessOptions o;
    std::istringstream words(args + " --format json");
    o.args = {"passes"};
    for (std::string w; words >> w;) o.args.push_back(w);
    return nlohmann::json::parse(test_support::runProcess(VELLOR_PATH, dir.path, o).out)["passes"][0];
  }
};

// The line of the screen that begins with `prefix` (after the marker), or "".
std::string lineOf(const std::string& screen, const std::string& prefix) {
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line.compare(2, prefix.size(), prefix) == 0) return line;
  return "";
}

// The view's clock (top right) and the first ISS row's countdown, in seconds.
struct Shown {
  std::int64_t clock = 0;
  std::optional<std::int64_t> untilAos;
  std::string row;
};
Shown shownOf(const std::string& screen) {
  Shown s;
  std::smatch m;
  if (std::regex_search(screen, m, std::regex("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) UTC")))
    s.clock = unixOf(m[1], "%Y-%m-%d %H:%M:%S");
  s.row = lineOf(screen, "ISS ");
  if (std::regex_search(s.row, m, std::regex("ISS +in (\\d+):(\\d\\d) ")))
    s.untilAos = std::stoll(m[1]) * 60 + std::stoll(m[2]);
  return s;
}

// Every Braille dot on the screen, as (x, y) in dots of the whole screen.
std::set<std::pair<int, int>> brailleDots(const std::vector<std::vector<test_support::Cell>>& cells) {
  std::set<std::pair<int, int>> dots;
  constexpr unsigned kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (std::size_t row = 0; row < cells.size(); ++row)
    for (std::size_t col = 0; col < cells[row].size(); ++col) {
      const char32_t ch = cells[row][col].ch;
      if (ch < 0x2800 || ch > 0x28FF) continue;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
          if ((ch - 0x2800) & kBit[y][x]) dots.insert({static_cast<int>(col) * 2 + x, static_cast<int>(row) * 4 + y});
    }
  return dots;
}

// The sky plot read back: the horizon circle is the outermost ring of dots,
// so its extent gives the zenith and the radius; each sample of the pass
// (every 10 s from AOS, as the view draws it) must have a dot within one dot
// of where its azimuth and elevation put it (north up, east right).
void expectTrackWhereTheAnglesPutIt(const TmuxSession& t, const Reference& ref) {
  const std::vector<std::vector<test_support::Cell>> cells = test_support::cellsOf(t.screenWithColours());
  const std::set<std::pair<int, int>> dots = brailleDots(cells);
  ASSERT_GT(dots.size(), 100u);
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (const auto& [x, y] : dots)
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  ASSERT_EQ(maxX - minX, maxY - minY) << "the horizon is a circle of dots";
  const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0, r = (maxX - minX) / 2.0;
  int checked = 0;
  for (std::int64_t t0 = kAos + kTrackStepSeconds; t0 < kLos - kTrackStepSeconds; t0 += kTrackStepSeconds) {
    const engine::TrackPoint p = ref.at(t0);
    const double d = r * (90.0 - std::max(0.0f, p.elevation)) / 90.0, a = p.azimuth * M_PI / 180.0;
    const int x = static_cast<int>(std::lround(cx + d * std::sin(a))),
              y = static_cast<int>(std::lround(cy - d * std::cos(a)));
    const char32_t ch = cells[static_cast<std::size_t>(y / 4)][static_cast<std::size_t>(x / 2)].ch;
    if (ch < 0x2800 || ch > 0x28FF) continue;  // the satellite's mark now
    bool near = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) near = near || dots.count({x + dx, y + dy}) > 0;
    EXPECT_TRUE(near) << "az " << p.azimuth << " el " << p.elevation << " at dot " << x << "," << y;
    // The track is drawn in colour where the terminal has it.
    EXPECT_NE(cells[static_cast<std::size_t>(y / 4)][static_cast<std::size_t>(x / 2)].fg, -1);
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

void watchAtSize(InSample& s, int cols, int rows) {
  const nlohmann::json first = s.firstPass("--start " + iso(kAos - 6) + " --hours 12");
  ASSERT_EQ(first["aos"], iso(kAos));
  TmuxSession t(vellorCommand("next --watch --start " + iso(kAos - 6)) + "; echo status=$? > rc; sleep 60",
                s.terminal(cols, rows));
  // The next pass and its countdown are those of vellor passes, each second.
  std::vector<Shown> seen;
  ASSERT_TRUE(t.waitFor([&] {
    const Shown now = shownOf(t.screen());
    if (now.untilAos && (seen.empty() || seen.back().clock != now.clock)) seen.push_back(now);
    return !now.untilAos && now.row.find("up, LOS in") != std::string::npos;
  })) << t.screen();
  ASSERT_GE(seen.size(), 2u) << t.screen();
  bool oneSecondStep = false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].clock + *seen[i].untilAos, kAos) << seen[i].row;
    if (i > 0 && seen[i].clock == seen[i - 1].clock + 1)
      oneSecondStep = oneSecondStep || *seen[i].untilAos == *seen[i - 1].untilAos - 1;
  }
  EXPECT_TRUE(oneSecondStep) << "the countdown goes down by one each second";
  // At AOS the pass is up, first, with its elevation now.
  const std::string screen = t.screen();
  const std::string up = lineOf(screen, "ISS ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      up, m, std::regex("up, LOS in (\\d+):(\\d\\d) .* (\\d+\\.\\d) +(sunlit|partly|shadow|visible)$")))
      << up;
  EXPECT_EQ(shownOf(screen).clock + std::stoll(m[1]) * 60 + std::stoll(m[2]), kLos) << up;
  EXPECT_GE(std::stod(m[3]), 0.0);
  EXPECT_LT(std::stod(m[3]), 5.0);
  expectTrackWhereTheAnglesPutIt(t, Reference());
  t.press("q");
  EXPECT_EQ(t.waitForFile(s.dir.path / "rc"), "status=0\n");
}

TEST_F(InSample, WatchAt80x24) { watchAtSize(*this, 80, 24); }
TEST_F(InSample, WatchAt120x40) { watchAtSize(*this, 120, 40); }

TEST_F(InSample, AResizeRedrawsAndQGivesTheTerminalBack) {
  TmuxSession t(
      vellorCommand("next --watch --start " + iso(kAos + 60)) + "; echo status=$? > rc; stty -a > stty; sleep 60",
      terminal(80, 24));
  ASSERT_TRUE(t.waitForText("q or Esc: quit")) << t.screen();
  const auto keysRow = [&] {
    std::istringstream in(t.screen());
    int row = 0, found = -1;
    for (std::string line; std::getline(in, line); ++row)
      if (line.find("q or Esc: quit") != std::string::npos) found = row;
    return found;
  };
  EXPECT_EQ(keysRow(), 23);
  t.resize(120, 40);
  ASSERT_TRUE(t.waitFor([&] { return keysRow() == 39; })) << t.screen();
  expectTrackWhereTheAnglesPutIt(t, Reference());
  t.resize(60, 20);
  ASSERT_TRUE(t.waitForText("At least 80 x 24 please (it is 60 x 20)")) << t.screen();
  t.resize(80, 24);
  ASSERT_TRUE(t.waitFor([&] { return keysRow() == 23; })) << t.screen();
  t.press("j");
  ASSERT_TRUE(t.waitFor([&] {
    return lineOf(t.screen(), "").empty() || t.screen().find("> AO-91") != std::string::npos;
  })) << t.screen();
  t.press("k");
  ASSERT_TRUE(t.waitForText("> ISS")) << t.screen();
  t.press("q");
  EXPECT_EQ(t.waitForFile(dir.path / "rc"), "status=0\n");
  EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
  const std::string stty = t.waitForFile(dir.path / "stty");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

TEST_F(InSample, SigtermAndEscGiveTheTerminalBack) {
  TmuxSession t("sh -c 'echo $$ > pid; exec " + vellorCommand("next --watch --start " + iso(kAos)) +
                    "'; echo status=$? > rc; stty -a > stty; sleep 60",
                terminal(80, 24));
  ASSERT_TRUE(t.waitForText("q or Esc: quit")) << t.screen();
  const std::string pid = t.waitForFile(dir.path / "pid");
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGTERM);
  EXPECT_EQ(t.waitForFile(dir.path / "rc"), "status=143\n");
  EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
  const std::string stty = t.waitForFile(dir.path / "stty");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;

  TmuxSession esc(vellorCommand("next --watch --start " + iso(kAos)) + "; echo status=$? > rc2; sleep 60",
                  terminal(80, 24));
  ASSERT_TRUE(esc.waitForText("q or Esc: quit")) << esc.screen();
  esc.press("Escape");
  EXPECT_EQ(esc.waitForFile(dir.path / "rc2"), "status=0\n");
}

TEST_F(InSample, EnterMakesTheDummyDaemonsFollowTheChosenPass) {
  if (test_support::commandOutput("command -v rotctld").empty()) GTEST_SKIP() << "libhamlib-utils is not installed";
  HamlibDaemon rotator{"rotctld"}, radio{"rigctld"};
  rotator.start(dir.path);
  radio.start(dir.path);
  const std::int64_t start = kAos + 60;
  TmuxSession t(vellorCommand("next --watch --sat ISS --start " + iso(start) +
                              " --rotctld 127.0.0.1:" + std::to_string(rotator.port) +
                              " --rigctld 127.0.0.1:" + std::to_string(radio.port) + " --downlink 145.8") +
                    "; echo status=$? > rc; sleep 60",
                terminal(80, 24));
  ASSERT_TRUE(t.waitForText("Enter: the rotator and radio follow this satellite")) << t.screen();
  EXPECT_TRUE(quotedIn(rotator.log, "rotctl(d): P '").empty());  // nothing is sent before Enter
  t.press("Enter");
  ASSERT_TRUE(t.waitForText("Rotator and radio follow this satellite")) << t.screen();
  ASSERT_TRUE(t.waitFor([&] {
    return quotedIn(rotator.log, "rotctl(d): P '").size() >= 3 &&
           quotedIn(radio.log, "rigctl(d): F 'currVFO'").size() >= 3;
  })) << t.screen();
  t.press("q");
  EXPECT_EQ(t.waitForFile(dir.path / "rc"), "status=0\n");
  // Each position is the engine's azimuth and elevation at a second of the run.
  const Reference ref;
  const std::int64_t last = start + 120;
  for (const std::vector<std::string>& q : quotedIn(rotator.log, "rotctl(d): P '")) {
    ASSERT_GE(q.size(), 2u);
    const double az = std::stod(q[0]), el = std::stod(q[1]);
    bool found = false;
    for (std::int64_t s = start; s <= last && !found; ++s) {
      const engine::TrackPoint p = ref.at(s);
      const double gap = std::fmod(std::abs(az - p.azimuth), 360.0);
      found = std::min(gap, 360.0 - gap) <= 0.051 && std::abs(el - p.elevation) <= 0.051;
    }
    EXPECT_TRUE(found) << "P " << az << " " << el;
  }
  // The beacon as received: 145.8 MHz raised by the approach (range rate about -6 km/s: about +3 kHz).
  for (const std::vector<std::string>& q : quotedIn(radio.log, "rigctl(d): F 'currVFO'")) {
    ASSERT_GE(q.size(), 2u);
    EXPECT_GT(std::stoll(q[1]), 145800000 + 1000);
    EXPECT_LT(std::stoll(q[1]), 145800000 + 5000);
  }
}

// A small program that writes its arguments and the VELLOR_ part of its
// environment to hook-<event>.txt.
void writeEnvHook(const TempFolder& dir) {
  dir.write("envhook",
            "#!/bin/sh\n"
            "out=\"" +
                dir.path.string() +
                "/hook-$VELLOR_EVENT.txt\"\n"
                "for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done > \"$out.part\"\n"
                "env | grep '^VELLOR_' | sort >> \"$out.part\"\n"
                "mv \"$out.part\" \"$out\"\n");
  fs::permissions(dir.path / "envhook", fs::perms::owner_all);
}

std::map<std::string, std::string> keyValues(const std::string& text) {
  std::map<std::string, std::string> kv;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VELLOR_", 0) == 0) kv[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return kv;
}

// A pass of a few seconds: the ISS pass above 65 degrees.
constexpr const char* kShortPass = "--sat ISS --min-elevation 65";

TEST_F(InSample, HooksGetThePassAndNoShellEverRunsTheirWords) {
  writeEnvHook(dir);
  const nlohmann::json pass = firstPass(std::string(kShortPass) + " --start " + iso(kAos) + " --hours 1");
  const std::int64_t aos = unixOf(pass["aos"], "%Y-%m-%dT%H:%M:%SZ");
  const std::string hook = (dir.path / "envhook").string();
  const std::string onAos = hook + " 'two words' ; $(touch pwned) `touch pwned2` \"$HOME\" a|b";
  TmuxSession t(vellorCommand(std::string("next --watch ") + kShortPass + " --start " + iso(aos - 3) + " --on-aos " +
                              test_support::shellQuote(onAos) + " --on-los " + test_support::shellQuote(hook)) +
                    "; echo status=$? > rc; sleep 60",
                terminal(80, 24));
  const std::string los = t.waitForFile(dir.path / "hook-los.txt");
  const std::string aosFile = dir.read("hook-aos.txt");
  ASSERT_FALSE(aosFile.empty()) << t.screen();
  EXPECT_EQ(aosFile.substr(0, aosFile.find("VELLOR_")),
            "arg=two words\narg=;\narg=$(touch\narg=pwned)\narg=`touch\narg=pwned2`\narg=$HOME\narg=a|b\n");
  EXPECT_FALSE(dir.has("pwned"));
  EXPECT_FALSE(dir.has("pwned2"));
  const std::map<std::string, std::string> want{
      {"VELLOR_AOS", pass["aos"]}, {"VELLOR_AOS_AZIMUTH", std::string()}, {"VELLOR_CATALOGUE_NUMBER", ""},
      {"VELLOR_EVENT", "aos"},     {"VELLOR_LOS", pass["los"]},           {"VELLOR_MAX_ELEVATION", std::string()},
      {"VELLOR_SAT", "ISS"}};
  for (const std::string& file : {aosFile, los}) {
    std::map<std::string, std::string> got = keyValues(file);
    EXPECT_NEAR(std::stod(got["VELLOR_AOS_AZIMUTH"]), pass["aos_azimuth_deg"].get<double>(), 0.051);
    EXPECT_NEAR(std::stod(got["VELLOR_MAX_ELEVATION"]), pass["max_elevation_deg"].get<double>(), 0.051);
    got["VELLOR_AOS_AZIMUTH"] = got["VELLOR_MAX_ELEVATION"] = "";
    std::map<std::string, std::string> w = want;
    if (file == los) w["VELLOR_EVENT"] = "los";
    EXPECT_EQ(got, w);
  }
  t.press("q");
  EXPECT_EQ(t.waitForFile(dir.path / "rc"), "status=0\n");
}

TEST_F(InSample, AHookThatFailsOrHangsDoesNotStopTheView) {
  dir.write("hanghook", "#!/bin/sh\necho $$ > \"" + dir.path.string() + "/hang.pid\"\nexec sleep 600\n");
  dir.write("failhook", "#!/bin/sh\necho failing on purpose\nexit 3\n");
  fs::permissions(dir.path / "hanghook", fs::perms::owner_all);
  fs::permissions(dir.path / "failhook", fs::perms::owner_all);
  const nlohmann::json pass = firstPass(std::string(kShortPass) + " --start " + iso(kAos) + " --hours 1");
  const std::int64_t aos = unixOf(pass["aos"], "%Y-%m-%dT%H:%M:%SZ");
  TmuxSession t(vellorCommand(std::string("next --watch ") + kShortPass + " --start " + iso(aos - 3) +
                              " --on-aos ./hanghook --on-los ./failhook") +
                    "; echo status=$? > rc; sleep 60",
                terminal(80, 24));
  const std::string hang = t.waitForFile(dir.path / "hang.pid");
  ASSERT_TRUE(t.waitForText("--on-los hook for ISS failed with status 3")) << t.screen();
  // The hanging one was said once, when the next event came, and is still running.
  ASSERT_FALSE(hang.empty());
  EXPECT_EQ(::kill(std::stoi(hang), 0), 0);
  // The view goes on: its clock still moves, and q still ends it.
  const std::string before = t.screen().substr(0, t.screen().find('\n'));
  EXPECT_TRUE(t.waitFor([&] { return t.screen().substr(0, t.screen().find('\n')) != before; }));
  t.press("q");
  EXPECT_EQ(t.waitForFile(dir.path / "rc"), "status=0\n");
  ::kill(std::stoi(hang), SIGKILL);
}

// The length of the sound in a 16-bit mono WAV file, seconds, and its RMS level (0-1).
struct Sound {
  double seconds = 0, rms = 0;
};
Sound soundOf(const std::string& wav) {
  Sound s;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return s;
  std::uint32_t rate = 0;
  std::memcpy(&rate, wav.data() + 24, 4);
  const std::size_t samples = (wav.size() - 44) / 2;
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t v;
    std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
    sum += static_cast<double>(v) * v;
  }
  s.seconds = static_cast<double>(samples) / rate;
  s.rms = samples ? std::sqrt(sum / samples) / 32768.0 : 0;
  return s;
}

TEST_F(InSample, SpeakWritesTheAnnouncementThroughEspeak) {
  if (!test_support::commandOutput("command -v espeak-ng").size()) GTEST_SKIP() << "espeak-ng is not installed";
  const nlohmann::json pass = firstPass(std::string(kShortPass) + " --start " + iso(kAos) + " --hours 1");
  const std::int64_t aos = unixOf(pass["aos"], "%Y-%m-%dT%H:%M:%SZ");
  test_support::ProcessOptions o;
  o.args = {"next",    "--sat", "ISS",     "--min-elevation", "65", "--start", iso(aos - 2),
            "--hours", "0.05",  "--speak", "--alert-minutes", "0"};
  o.env = {{"VELLOR_SPEAK_WAV", (dir.path / "said.wav").string()}};
  o.mergeStderr = true;
  const test_support::ProcessResult r = test_support::runProcess(VELLOR_PATH, dir.path, o);
  EXPECT_EQ(r.status, 0) << r.out;
  // Above 65 degrees the pass begins in the north.
  EXPECT_NE(r.out.find("ISS rises now in the north, maximum elevation 66 degrees"), std::string::npos) << r.out;
  Sound said;
  for (int i = 0; i < 400 && (said = soundOf(dir.read("said.wav"))).seconds < 1.0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Ten words at espeak-ng's 175 words a minute: about 3.5 s.
  EXPECT_GT(said.seconds, 2.0);
  EXPECT_LT(said.seconds, 8.0);
  EXPECT_GT(said.rms, 0.01);

  o.env["PATH"] = "/nonexistent";  // no espeak-ng
  const test_support::ProcessResult quiet = test_support::runProcess(VELLOR_PATH, dir.path, o);
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  EXPECT_NE(quiet.out.find("espeak-ng is not installed: the announcements are not spoken\n"), std::string::npos)
      << quiet.out;
  EXPECT_NE(quiet.out.find("ISS sets now in the"), std::string::npos) << quiet.out;  // the rest goes on
}

TEST_F(InSample, TrackGivesTheAlertsToo) {
  writeEnvHook(dir);
  test_support::ProcessOptions o;
  o.args = {"track",
            "--sat",
            "ISS",
            "--start",
            iso(kAos - 63),
            "--seconds",
            "5",
            "--alert-minutes",
            "1",
            "--on-alert",
            (dir.path / "envhook").string()};
  o.mergeStderr = true;
  const test_support::ProcessResult r = test_support::runProcess(VELLOR_PATH, dir.path, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ISS rises in 1 minute in the west, maximum elevation 66 degrees"), std::string::npos) << r.out;
  std::string file;
  for (int i = 0; i < 200 && (file = dir.read("hook-alert.txt")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(keyValues(file)["VELLOR_AOS"], iso(kAos)) << file;
  EXPECT_EQ(keyValues(file)["VELLOR_EVENT"], "alert") << file;
}

}  // namespace
