// SPDX-License-Identifier: GPL-3.0-or-later
// vellor track with hamlib's real daemons, the dummy rotator and radio
// (rotctld -m 1, rigctld -m 1), started here on 127.0.0.1 and free ports
// with their verbose logs: the commands they received are read back from
// the logs and checked against the engine at each second of a known pass
// of the sample's ISS over the sample station. Also a daemon killed and
// started again, a listener that never answers, Ctrl-C, and addresses that
// cannot be used. With --engine sgp4 the same run on the sample's
// bulletin, checked against SGP4's own look angles.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "elements/readers.h"
#include "engine/orbit.h"
#include "engine/timebase.h"
#include "passes/pass_finder.h"
#include "records/element_record.h"
#include "records/station.h"
#include "sgp4/look_angles.h"
#include "support/hamlib_daemon.h"
#include "support/printed_text.h"
#include "support/process.h"
#include "support/sample_reference.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;
using test_support::accepting;
using test_support::frequenciesIn;
using test_support::HamlibDaemon;
using test_support::iso;
using test_support::linesOf;
using test_support::nowSeconds;
using test_support::positionsIn;
using test_support::Reference;
using test_support::spawn;
using test_support::TempFolder;
using test_support::unixOf;
using test_support::waitFor;
using test_support::wordsAfter;

namespace {

// The known pass: the sample's ISS over the sample station (Munich) on
// 21 January 2018, AOS 00:42:17 at azimuth 291, LOS 00:53:03 at 104; the
// next rises at 02:18:50 at azimuth 290.
constexpr std::int64_t kAos = 1516495337;  // 2018-01-21T00:42:17Z
constexpr std::int64_t kLos = 1516495983;  // 2018-01-21T00:53:03Z
constexpr double kDownlinkMHz = 145.8;
constexpr double kUplinkMHz = 437.8;
constexpr double kLightKmS = 299792.5;

int countIn(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One printed line: the second and what was sent.
struct Printed {
  std::int64_t unix = 0;
  std::optional<std::pair<double, double>> position;
  bool park = false;
  std::optional<long long> downlink, uplink;
};

std::vector<Printed> printedLines(const std::string& out) {
  std::vector<Printed> all;
  for (const std::string& line : linesOf(out)) {
    Printed p;
    p.unix = unixOf(line.substr(0, 20));
    const std::vector<std::string> position = wordsAfter(line, "  P ", 3);
    if (position.size() >= 2 && position[0] != "-") {
      p.position = std::make_pair(std::stod(position[0]), std::stod(position[1]));
      p.park = position.size() == 3 && position[2] == "park";
    }
    const std::vector<std::string> down = wordsAfter(line, "  F ", 1), up = wordsAfter(line, "  I ", 1);
    if (!down.empty() && down[0] != "-") p.downlink = std::stoll(down[0]);
    if (!up.empty() && up[0] != "-") p.uplink = std::stoll(up[0]);
    all.push_back(p);
  }
  return all;
}

double azimuthGap(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

struct TrackRun {
  int status = -1;
  double seconds = 0;  // wall time
  std::string out, err;
};

TrackRun track(const TempFolder& dir, const std::vector<std::string>& options, double limitSeconds,
               const std::string& sat = "ISS") {
  std::vector<std::string> args{VELLOR_PATH, "track", "--sat", sat};
  args.insert(args.end(), options.begin(), options.end());
  // Checked against the interactive program's engine unless the run names one
  // (the sample folder's full sets would give SGP4).
  if (std::find(options.begin(), options.end(), "--engine") == options.end())
    args.insert(args.end(), {"--engine", "kepler"});
  const double start = nowSeconds();
  const pid_t pid = spawn(args, dir.path, dir.path / "track.out", dir.path / "track.err");
  TrackRun r;
  r.status = waitFor(pid, limitSeconds);
  r.seconds = nowSeconds() - start;
  r.out = dir.read("track.out");
  r.err = dir.read("track.err");
  return r;
}

std::string at(int port) { return "127.0.0.1:" + std::to_string(port); }

// Each position the rotator received is the one printed for its second, and
// that is the engine's azimuth (any turn) and elevation at the second, or
// the park at the next AOS's azimuth at elevation 0.
void checkPositions(const std::vector<Printed>& printed, const std::vector<std::pair<double, double>>& received,
                    const Reference& ref) {
  std::vector<const Printed*> sent;
  for (const Printed& p : printed)
    if (p.position) sent.push_back(&p);
  ASSERT_EQ(sent.size(), received.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const Printed& p = *sent[i];
    EXPECT_NEAR(received[i].first, p.position->first, 0.051) << iso(p.unix);
    EXPECT_NEAR(received[i].second, p.position->second, 0.051) << iso(p.unix);
    if (p.park) {  // the park
      const passes::SatellitePasses next =
          passes::findPasses(passes::keplerSource(ref.c, ref.orbit, ref.observer, "ISS"), {p.unix, p.unix + 86400}, 0);
      ASSERT_FALSE(next.passes.empty());
      EXPECT_LE(azimuthGap(p.position->first, next.passes.front().aosAzimuth), 0.051) << iso(p.unix);
      EXPECT_EQ(p.position->second, 0.0);
    } else {
      const engine::TrackPoint e = ref.at(p.unix);
      EXPECT_LE(azimuthGap(p.position->first, e.azimuth), 0.051) << iso(p.unix);
      EXPECT_NEAR(p.position->second, e.elevation, 0.051) << iso(p.unix);
    }
  }
}

// Each frequency the radio received is the one printed, within the range
// rate's check of the Doppler-corrected value, and the curve has no jumps.
void checkFrequencies(const std::vector<Printed>& printed, const std::vector<long long>& downs,
                      const std::vector<long long>& ups, const Reference& ref) {
  std::vector<long long> sentDown, sentUp;
  for (const Printed& p : printed) {
    if (!p.downlink || !p.uplink) continue;
    sentDown.push_back(*p.downlink);
    sentUp.push_back(*p.uplink);
    const double rr = ref.rangeRate(p.unix), slack = ref.rangeRateSlack(p.unix);  // km/s; rr reaches 7 here
    EXPECT_NEAR(*p.downlink, kDownlinkMHz * 1e6 * (1 - rr / kLightKmS), kDownlinkMHz * 1e6 * slack / kLightKmS)
        << iso(p.unix);
    EXPECT_NEAR(*p.uplink, kUplinkMHz * 1e6 / (1 - rr / kLightKmS), kUplinkMHz * 1e6 * slack / kLightKmS)
        << iso(p.unix);
  }
  EXPECT_EQ(sentDown, downs);
  EXPECT_EQ(sentUp, ups);
  for (std::size_t i = 2; i < sentDown.size(); ++i) {
    EXPECT_LE(std::abs(sentDown[i] - 2 * sentDown[i - 1] + sentDown[i - 2]), 15) << i;  // Hz per second squared
    EXPECT_LE(std::abs(sentUp[i] - 2 * sentUp[i - 1] + sentUp[i - 2]), 45) << i;
  }
}

struct TrackWithDaemons : ::testing::Test {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  HamlibDaemon rot{"rotctld"}, radio{"rigctld"};
  Reference ref;
  void SetUp() override {
    rot.start(dir.path, "rotctld.log");
    radio.start(dir.path, "rigctld.log");
    ASSERT_TRUE(accepting(rot.port) && accepting(radio.port)) << "rotctld and rigctld of libhamlib-utils";
  }
  std::vector<std::string> daemons() const {
    // Every second's frequency sent (--doppler-step 0), so that each is checked against the engine.
    return {"--rotctld", at(rot.port), "--rigctld", at(radio.port),   "--downlink",
            "145.8",     "--uplink",   "437.8",     "--doppler-step", "0"};
  }
};

TEST_F(TrackWithDaemons, PassStartFromTheParkPosition) {
  std::vector<std::string> o = daemons();
  o.insert(o.end(), {"--start", iso(kAos - 15), "--seconds", "40", "--rotator-step", "0.5"});
  const TrackRun r = track(dir, o, 60);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), 40u) << r.out;
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i].unix, kAos - 15 + static_cast<std::int64_t>(i));
  // Before AOS: the park move at the first second, nothing more; then the pass.
  ASSERT_TRUE(printed[0].position && printed[0].park) << r.out;
  for (const Printed& p : printed) {
    if (p.unix != kAos - 15 && p.unix < kAos) {
      EXPECT_FALSE(p.position) << iso(p.unix);
    }
  }
  int moves = 0;
  for (const Printed& p : printed) moves += p.position && !p.park && p.unix >= kAos;
  EXPECT_GE(moves, 2) << r.out;
  checkPositions(printed, positionsIn(rot.log), ref);
  checkFrequencies(printed, frequenciesIn(radio.log, 'F'), frequenciesIn(radio.log, 'I'), ref);
  EXPECT_EQ(countIn(test_support::readFile(radio.log), "rigctl(d): S 'currVFO' '1' 'VFOB'"), 1);
  EXPECT_EQ(r.err, "");
}

TEST_F(TrackWithDaemons, PassEndThenParkAtTheNextAos) {
  std::vector<std::string> o = daemons();
  o.insert(o.end(), {"--start", iso(kLos - 20), "--seconds", "30"});
  const TrackRun r = track(dir, o, 50);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), 30u) << r.out;
  int parks = 0;
  for (const Printed& p : printed) {
    if (!p.position) continue;
    if (p.park) {
      ++parks;
      EXPECT_GT(p.unix, kLos) << "the park follows the pass's end";
    } else {
      EXPECT_LE(p.unix, kLos) << "no position after the pass but the park";
    }
  }
  EXPECT_EQ(parks, 1) << r.out;
  checkPositions(printed, positionsIn(rot.log), ref);
  checkFrequencies(printed, frequenciesIn(radio.log, 'F'), frequenciesIn(radio.log, 'I'), ref);
}

TEST_F(TrackWithDaemons, RotatorKilledAndStartedAgain) {
  std::vector<std::string> o = daemons();
  const std::int64_t start = kAos + 240;  // near the highest point: a move every second
  o.insert(o.end(), {"--start", iso(start), "--seconds", "22", "--rotator-step", "0.1"});
  std::vector<std::string> args{VELLOR_PATH, "track", "--sat", "ISS", "--engine", "kepler"};
  args.insert(args.end(), o.begin(), o.end());
  const double begun = nowSeconds();
  const pid_t pid = spawn(args, dir.path, dir.path / "track.out", dir.path / "track.err");
  std::this_thread::sleep_for(std::chrono::milliseconds(5500));
  rot.stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  const double restartedAfter = nowSeconds() - begun;
  const fs::path firstLog = rot.log;
  rot.start(dir.path, "rotctld-again.log");
  const int status = waitFor(pid, 40);
  const double took = nowSeconds() - begun;
  const std::string out = dir.read("track.out"), err = dir.read("track.err");
  ASSERT_EQ(status, 0) << err;
  const std::vector<Printed> printed = printedLines(out);
  ASSERT_EQ(printed.size(), 22u) << out;
  EXPECT_LT(took, 25.5) << "the pace of one line a second is kept";
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i].unix, start + static_cast<std::int64_t>(i));
  EXPECT_EQ(countIn(err, "rotctld " + at(rot.port)), 2) << err;  // the fault and the recovery, once each
  EXPECT_EQ(countIn(err, "trying again"), 1) << err;
  EXPECT_EQ(countIn(err, "answering again"), 1) << err;
  // The positions after the restart went to the new daemon, the first within a few seconds.
  const std::vector<std::pair<double, double>> again = positionsIn(rot.log);
  ASSERT_FALSE(again.empty());
  std::vector<Printed> sentTail;
  for (auto it = printed.rbegin(); it != printed.rend() && sentTail.size() < again.size(); ++it)
    if (it->position) sentTail.insert(sentTail.begin(), *it);
  checkPositions(sentTail, again, ref);
  const std::int64_t firstAgain = sentTail.front().unix - start;
  EXPECT_LE(static_cast<double>(firstAgain), restartedAfter + 4.5) << out;
  EXPECT_FALSE(positionsIn(firstLog).empty());
}

// SGP4 on the ISS set of the sample's bulletin (NASADATA.ORB, the source of
// SATKEPN.DAT) over the sample station, as the test's own reference.
struct Sgp4Reference {
  sgp4::Satellite sat;
  sgp4::Observer observer;
  Sgp4Reference() {
    const fs::path sample = fs::path(SOURCE_DIR) / "sample";
    for (const elements::ElementSet& set : elements::readElementFile(sample / "NASADATA.ORB").sets)
      if (set.name == "ISS (ZARYA)") sat = sgp4::initialise(set);
    std::ifstream stationFile(sample / "SATBODN.DAT", std::ios::binary);
    records::StationBytes bytes{};
    stationFile.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    const records::GroundStation s = records::decodeStation(bytes);
    observer = sgp4::observerAt({s.latitude, -static_cast<double>(s.westLongitude), s.height / 1000.0});
  }
  sgp4::LookAngles at(std::int64_t t) const { return sgp4::sightingAtUnix(sat, observer, static_cast<double>(t)).look; }
};

double numberAfter(const std::string& line, const std::string& marker) {
  const std::vector<std::string> w = wordsAfter(line, marker, 1);
  return w.empty() ? NAN : std::stod(w[0]);
}

struct TrackOnSgp4 : TrackWithDaemons {
  Sgp4Reference sgp4Ref;
  TrackRun run(std::int64_t start) {
    std::vector<std::string> o = daemons();
    o.insert(o.end(), {"--engine", "sgp4", "--elements", "NASADATA.ORB", "--start", iso(start), "--seconds", "3"});
    return track(dir, o, 20, "ISS (ZARYA)");
  }
};

TEST_F(TrackOnSgp4, LinesRotatorAndRadioFollowSgp4) {
  const std::int64_t start = kAos + 240;  // high in the pass: a move every second
  const TrackRun r = run(start);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = linesOf(r.out);
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  std::vector<long long> downs, ups;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t t = start + static_cast<std::int64_t>(i);
    EXPECT_EQ(printed[i].unix, t);
    const sgp4::LookAngles e = sgp4Ref.at(t);
    ASSERT_GT(e.elevationDeg, 10) << "a second of the pass on SGP4 as well";
    EXPECT_LE(azimuthGap(numberAfter(lines[i], "  az "), e.azimuthDeg), 0.01) << lines[i];
    EXPECT_NEAR(numberAfter(lines[i], "  el "), e.elevationDeg, 0.01) << lines[i];
    EXPECT_NEAR(numberAfter(lines[i], "  range "), e.rangeKm, 0.051) << lines[i];
    EXPECT_NEAR(numberAfter(lines[i], "  rate "), e.rangeRateKmPerS, 0.0006) << lines[i];
    // The Doppler correction on SGP4's analytic range rate, to the hertz.
    ASSERT_TRUE(printed[i].downlink && printed[i].uplink) << lines[i];
    EXPECT_NEAR(*printed[i].downlink, kDownlinkMHz * 1e6 * (1 - e.rangeRateKmPerS / 299792.458), 1) << lines[i];
    EXPECT_NEAR(*printed[i].uplink, kUplinkMHz * 1e6 / (1 - e.rangeRateKmPerS / 299792.458), 1) << lines[i];
    downs.push_back(*printed[i].downlink);
    ups.push_back(*printed[i].uplink);
  }
  // What the daemons received is what was printed, the positions SGP4's.
  EXPECT_EQ(frequenciesIn(radio.log, 'F'), downs);
  EXPECT_EQ(frequenciesIn(radio.log, 'I'), ups);
  const std::vector<std::pair<double, double>> received = positionsIn(rot.log);
  ASSERT_FALSE(received.empty()) << r.out;
  std::size_t k = 0;
  for (const Printed& p : printed) {
    if (!p.position) continue;
    ASSERT_LT(k, received.size());
    const sgp4::LookAngles e = sgp4Ref.at(p.unix);
    EXPECT_LE(azimuthGap(received[k].first, e.azimuthDeg), 0.051) << iso(p.unix);
    EXPECT_NEAR(received[k].second, e.elevationDeg, 0.051) << iso(p.unix);
    ++k;
  }
  EXPECT_EQ(k, received.size());
}

TEST_F(TrackOnSgp4, ParksAtSgp4sNextAos) {
  const std::int64_t start = kAos - 120;
  const TrackRun r = run(start);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), 3u) << r.out;
  ASSERT_TRUE(printed[0].position && printed[0].park) << r.out;
  EXPECT_FALSE(printed[1].position || printed[2].position) << r.out;
  // The next AOS by a second-by-second look at SGP4's elevation.
  std::int64_t aos = start;
  while (aos < start + 86400 && sgp4Ref.at(aos).elevationDeg < 0) ++aos;
  ASSERT_LT(aos, start + 86400);
  const std::vector<std::pair<double, double>> received = positionsIn(rot.log);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_LE(azimuthGap(received[0].first, sgp4Ref.at(aos).azimuthDeg), 0.051);
  EXPECT_EQ(received[0].second, 0.0);
}

TEST(TrackFaults, ListenerThatNeverAnswersHangsNothing) {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  const int quiet = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(quiet, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(quiet, 16);  // connects complete into the backlog; nothing is ever read or answered
  socklen_t n = sizeof a;
  ::getsockname(quiet, reinterpret_cast<sockaddr*>(&a), &n);
  const std::string address = at(ntohs(a.sin_port));
  const TrackRun r = track(
      dir,
      {"--rotctld", address, "--rigctld", address, "--downlink", "145.8", "--start", iso(kAos + 60), "--seconds", "6"},
      20);
  ::close(quiet);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(printedLines(r.out).size(), 6u) << r.out;
  EXPECT_LT(r.seconds, 8.5);
  EXPECT_EQ(countIn(r.err, "rotctld " + address + ": no answer to"), 1) << r.err;
  EXPECT_EQ(countIn(r.err, "rigctld " + address + ": no answer to"), 1) << r.err;
}

TEST(TrackFaults, CtrlCEndsTheRunCleanly) {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  HamlibDaemon rot{"rotctld"};
  rot.start(dir.path, "rotctld.log");
  const pid_t pid = spawn({VELLOR_PATH, "track", "--sat", "ISS", "--rotctld", at(rot.port), "--start", iso(kAos + 60)},
                          dir.path, dir.path / "track.out", dir.path / "track.err");
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  ::kill(pid, SIGINT);
  const double sent = nowSeconds();
  EXPECT_EQ(waitFor(pid, 5), 0);
  EXPECT_LT(nowSeconds() - sent, 1.5);
  const std::string out = dir.read("track.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_GE(printedLines(out).size(), 3u);
  EXPECT_NE(test_support::readFile(rot.log).find("Connection closed from 127.0.0.1"), std::string::npos);
}

TEST(TrackFaults, EscInTheTerminalEndsTheRunAndGivesTheTerminalBack) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "no tmux";
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  test_support::TerminalOptions o;
  o.columns = 120;
  o.folder = dir.path;
  const std::string status = (dir.path / "status").string();
  test_support::TmuxSession t(std::string(VELLOR_PATH) + " track --sat ISS --start " + iso(kAos + 60) + "; echo $? > " +
                                  test_support::shellQuote(status) + "; stty -a; sleep 60",
                              o);
  ASSERT_TRUE(t.waitForText(iso(kAos + 61))) << t.screen();
  t.press("Escape");
  EXPECT_EQ(t.waitForFile(status), "0\n") << t.screen();
  EXPECT_TRUE(t.waitForText(" icanon ")) << t.screen();  // the line discipline as it was
  EXPECT_TRUE(t.waitForText(" echo ")) << t.screen();
}

TEST(TrackFaults, UnusableAddressOneLineStatusTwo) {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  for (const std::vector<std::string>& o : std::vector<std::vector<std::string>>{{"--rotctld", "127.0.0.1:0"},
                                                                                 {"--rigctld", "127.0.0.1:65536"},
                                                                                 {"--rotctld", "127.0.0.1:port"},
                                                                                 {"--rigctld", "[::1"},
                                                                                 {"--rotctld", "::1:4533"}}) {
    const TrackRun r = track(dir, o, 10);
    EXPECT_EQ(r.status, 2) << o[1];
    EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(o[0] + " '" + o[1] + "'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
