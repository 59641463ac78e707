// SPDX-License-Identifier: GPL-3.0-or-later
// vellor track as operators work the radio and the antenna, with hamlib's
// real dummy daemons (rotctld -m 1, rigctld -m 1) on free ports of
// 127.0.0.1 and their -vvvvv logs read back, over real passes of the
// sample's bulletin on SGP4 (a fixed clock: --start), checked against
// Skyfield's SGP4 (tests/support/range_rates.py):
// - an FM transceiver: the downlink and the uplink against f (1 - rr / c)
//   and f / (1 - rr / c), within 2 Hz, sent only when they moved by the
//   Doppler step;
// - a linear inverting transponder whose dial the test turns mid-pass with
//   hamlib's own client (rigctl -m 2);
// - the rotator's plan of an overhead pass across north: flipped on a
//   rotator of 0-180 degrees elevation, across the stop once on 0-360/0-90,
//   never across on -180-540.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "records/element_record.h"
#include "support/hamlib_daemon.h"
#include "support/printed_text.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;
using test_support::accepting;
using test_support::frequenciesIn;
using test_support::HamlibDaemon;
using test_support::iso;
using test_support::linesOf;
using test_support::positionsIn;
using test_support::quotedAfter;
using test_support::spawn;
using test_support::TempFolder;
using test_support::unixOf;
using test_support::waitFor;
using test_support::wordsAfter;

namespace {

constexpr double kLightKmS = 299792.458;
constexpr const char* kStation = "48.14,11.58,520";  // Munich, the sample's station
constexpr double kLat = 48.14, kLon = 11.58, kHeightM = 520;

// ISS over the station on 21 January 2018: AOS 00:42:17 at 291, up to 65.6
// degrees at 00:47:40 (azimuth 16.5: across north), LOS 00:53:03 at 104.
constexpr std::int64_t kIssOverhead = 1516495620;  // 2018-01-21T00:47:00Z
// FUNCUBE-1 (AO-73) at 07:35:30 the same day, up to 79.9 degrees.
constexpr std::int64_t kAo73High = 1516520110;  // 2018-01-21T07:35:10Z

// One printed second: what the radio's dial holds (F, I) and the satellite-frame frequencies.
struct Printed {
  std::int64_t unix = 0;
  std::optional<long long> down, up, satDown, satUp;
  std::string transmitter;
};

std::optional<long long> numberOrNone(const std::vector<std::string>& w, std::size_t i) {
  if (w.size() <= i || w[i] == "-") return std::nullopt;
  return std::stoll(w[i]);
}

std::vector<Printed> printedLines(const std::string& out) {
  std::vector<Printed> all;
  for (const std::string& line : linesOf(out)) {
    if (line.rfind("20", 0) != 0) continue;
    Printed p;
    p.unix = unixOf(line.substr(0, 20));
    p.down = numberOrNone(wordsAfter(line, "  F ", 1), 0);
    p.up = numberOrNone(wordsAfter(line, "  I ", 1), 0);
    const std::vector<std::string> sat = wordsAfter(line, "  sat ", 2);
    p.satDown = numberOrNone(sat, 0);
    if (sat.size() == 2 && sat[1][0] != '[') p.satUp = numberOrNone(sat, 1);
    const std::size_t open = line.rfind("  ["), close = line.rfind(']');
    if (open != std::string::npos && close != std::string::npos)
      p.transmitter = line.substr(open + 3, close - open - 3);
    all.push_back(p);
  }
  return all;
}

// Skyfield's range rate (km/s) at each second from `start`.
std::map<std::int64_t, double> skyfieldRangeRates(const fs::path& dir, const std::string& name, std::int64_t start,
                                                  int seconds) {
  std::ostringstream command;
  command << "/usr/bin/python3 " << test_support::shellQuote(std::string(SOURCE_DIR) + "/tests/support/range_rates.py")
          << " " << test_support::shellQuote((dir / "NASADATA.ORB").string()) << " " << test_support::shellQuote(name)
          << " " << kLat << " " << kLon << " " << kHeightM << " " << start << " " << seconds;
  std::map<std::int64_t, double> rates;
  std::istringstream in(test_support::commandOutput(command.str()));
  std::int64_t t = 0;
  double az = 0, el = 0, rr = 0;
  while (in >> t >> az >> el >> rr) rates[t] = rr;
  return rates;
}

double heard(double f, double rr) { return f * (1 - rr / kLightKmS); }
double toSend(double f, double rr) { return f / (1 - rr / kLightKmS); }

struct TrackRun {
  int status = -1;
  std::string out, err;
};

pid_t startTrack(const TempFolder& dir, const std::string& sat, std::int64_t start, int seconds,
                 const std::vector<std::string>& options) {
  std::vector<std::string> args{VELLOR_PATH, "track",   "--sat",    sat,         "--station",
                                kStation,    "--start", iso(start), "--seconds", std::to_string(seconds)};
  args.insert(args.end(), options.begin(), options.end());
  return spawn(args, dir.path, dir.path / "track.out", dir.path / "track.err");
}

TrackRun finishTrack(const TempFolder& dir, pid_t pid, double limitSeconds) {
  TrackRun r;
  r.status = waitFor(pid, limitSeconds);
  r.out = dir.read("track.out");
  r.err = dir.read("track.err");
  return r;
}

std::string at(int port) { return "127.0.0.1:" + std::to_string(port); }

// The seconds at which a frequency was sent: those whose printed value
// differs from the second before (a value is sent again only after a reconnect).
std::vector<std::pair<std::int64_t, long long>> sends(const std::vector<Printed>& printed,
                                                      std::optional<long long> Printed::*which) {
  std::vector<std::pair<std::int64_t, long long>> found;
  std::optional<long long> last;
  for (const Printed& p : printed) {
    const std::optional<long long> v = p.*which;
    if (v && v != last) found.emplace_back(p.unix, *v);
    last = v;
  }
  return found;
}

std::vector<long long> valuesOf(const std::vector<std::pair<std::int64_t, long long>>& s) {
  std::vector<long long> v;
  for (const auto& [t, hz] : s) v.push_back(hz);
  return v;
}

// The sample folder and hamlib's dummy radio daemon on a free port, taking connects.
struct RadioFollowsATransmitter : ::testing::Test {
  TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  HamlibDaemon radio{"rigctld"};
  void SetUp() override {
    radio.start(dir.path);
    ASSERT_TRUE(accepting(radio.port));
  }
};

TEST_F(RadioFollowsATransmitter, FmTransceiverWithinTwoHertzOfSkyfieldAndOnlyByTheStep) {
  constexpr int kSeconds = 40;
  const std::int64_t start = kIssOverhead + 20;  // the fastest change of the Doppler shift
  const TrackRun r = finishTrack(dir, startTrack(dir, "ISS", start, kSeconds, {"--rigctld", at(radio.port)}), 90);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(kSeconds)) << r.out;
  // The default: ISS's first alive transceiver of transmitters.json, 437.8 down, 145.99 up.
  for (const Printed& p : printed) {
    EXPECT_EQ(p.transmitter, "FM Voice Repeater (Region 1)");
    EXPECT_EQ(p.satDown, 437800000);
    EXPECT_EQ(p.satUp, 145990000);
  }
  const std::map<std::int64_t, double> rr = skyfieldRangeRates(dir.path, "ISS (ZARYA)", start, kSeconds);
  ASSERT_EQ(rr.size(), static_cast<std::size_t>(kSeconds));
  const auto down = sends(printed, &Printed::down), up = sends(printed, &Printed::up);
  EXPECT_EQ(valuesOf(down), frequenciesIn(radio.log, 'F'));
  EXPECT_EQ(valuesOf(up), frequenciesIn(radio.log, 'I'));
  EXPECT_GE(down.size(), 20u);  // near the top of the pass the downlink moves by 100 Hz a second
  for (const auto& [t, hz] : down) EXPECT_NEAR(hz, heard(437.8e6, rr.at(t)), 2.0) << iso(t);
  for (const auto& [t, hz] : up) EXPECT_NEAR(hz, toSend(145.99e6, rr.at(t)), 2.0) << iso(t);
  // --doppler-step 10 (the default): no value sent within 10 Hz of the one before.
  for (const auto& s : {frequenciesIn(radio.log, 'F'), frequenciesIn(radio.log, 'I')})
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GE(std::llabs(s[i] - s[i - 1]), 10) << i;
}

TEST_F(RadioFollowsATransmitter, DopplerStepHoldsTheDialUntilItMovedThatMuch) {
  const TrackRun r =
      finishTrack(dir,
                  startTrack(dir, "ISS", kIssOverhead + 20, 20,
                             {"--rigctld", at(radio.port), "--transmitter", "fm voice", "--doppler-step", "250"}),
                  60);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), 20u) << r.out;
  const std::vector<long long> sent = frequenciesIn(radio.log, 'F');
  ASSERT_GE(sent.size(), 3u);
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(std::llabs(sent[i] - sent[i - 1]), 250) << i;
  EXPECT_LT(sent.size(), printed.size());
  // Each line shows what the dial was last given; a transmitter without an uplink has no I.
  EXPECT_EQ(valuesOf(sends(printed, &Printed::down)), sent);
  for (const Printed& p : printed) {
    EXPECT_EQ(p.transmitter, "FM Voice");
    EXPECT_FALSE(p.up);
    EXPECT_EQ(p.satDown, 145800000);
  }
  EXPECT_TRUE(frequenciesIn(radio.log, 'I').empty());
}

// The dial turned with hamlib's own client while vellor holds its connection.
void turnDial(int port, long long hz) {
  test_support::commandOutput("rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " F " + std::to_string(hz));
}

// Polls the output until it holds `lines` lines (generous: a loaded machine).
bool waitForLines(const TempFolder& dir, std::size_t lines) {
  for (int i = 0; i < 1200; ++i) {
    if (printedLines(dir.read("track.out")).size() >= lines) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(RadioFollowsATransmitter, LinearInvertingTransponderFollowsTheDialTurnedMidPass) {
  // AO-73's Mode U/V transponder: downlink 145.950-145.970 MHz, uplink 435.130-435.150, inverting.
  constexpr int kSeconds = 30;
  const pid_t pid =
      startTrack(dir, "AO-73", kAo73High, kSeconds, {"--rigctld", at(radio.port), "--transmitter", "linear"});
  ASSERT_TRUE(waitForLines(dir, 10)) << dir.read("track.err");
  constexpr long long kTurnedHz = 145957000;
  turnDial(radio.port, kTurnedHz);
  const TrackRun r = finishTrack(dir, pid, 90);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(kSeconds)) << r.out;
  const std::map<std::int64_t, double> rr = skyfieldRangeRates(dir.path, "FUNCUBE-1 (AO-73)", kAo73High, kSeconds);
  // A run starts in the passband's middle; the uplink at the inverted matching point.
  ASSERT_EQ(printed[0].satDown, 145960000) << r.out;
  EXPECT_EQ(printed[0].satUp, 435140000);
  EXPECT_EQ(printed[0].transmitter, "Mode U/V Linear Transponder");
  std::size_t turned = 0;
  while (turned < printed.size() && printed[turned].satDown == 145960000) ++turned;
  ASSERT_GE(turned, 10u) << r.out;
  ASSERT_LT(turned, printed.size()) << r.out;
  // From that second on: the satellite-frame frequency the dial stood for, kept.
  const long long satDown = *printed[turned].satDown;
  EXPECT_NEAR(heard(static_cast<double>(satDown), rr.at(printed[turned].unix)), kTurnedHz, 2.0) << r.out;
  for (std::size_t i = turned; i < printed.size(); ++i) {
    EXPECT_EQ(printed[i].satDown, satDown) << iso(printed[i].unix);
    EXPECT_NEAR(static_cast<double>(*printed[i].satUp), 435150000.0 - (satDown - 145950000.0), 1.0);
  }
  // Every frequency sent, before and after the turn, corrected within 2 Hz.
  const auto down = sends(printed, &Printed::down), up = sends(printed, &Printed::up);
  std::vector<long long> downLog = frequenciesIn(radio.log, 'F');
  const auto turn = std::find(downLog.begin(), downLog.end(), kTurnedHz);
  ASSERT_NE(turn, downLog.end());
  downLog.erase(turn);  // the test's own F through rigctl
  EXPECT_EQ(valuesOf(down), downLog);
  EXPECT_EQ(valuesOf(up), frequenciesIn(radio.log, 'I'));
  for (const auto& [t, hz] : down) {
    const double f = t < printed[turned].unix ? 145960000.0 : static_cast<double>(satDown);
    EXPECT_NEAR(hz, heard(f, rr.at(t)), 2.0) << iso(t);
  }
  for (const auto& [t, hz] : up) {
    const double f = t < printed[turned].unix ? 435140000.0 : 435150000.0 - (satDown - 145950000.0);
    EXPECT_NEAR(hz, toSend(f, rr.at(t)), 2.0) << iso(t);
  }
  EXPECT_EQ(r.err, "");
}

struct RotatorRun {
  TrackRun run;
  std::vector<std::pair<double, double>> received;
};

RotatorRun followOverheadPass(const std::vector<std::string>& daemonOptions, const std::vector<std::string>& travel) {
  TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  HamlibDaemon rot{"rotctld", daemonOptions};
  rot.start(dir.path);
  EXPECT_TRUE(accepting(rot.port));
  std::vector<std::string> options{"--rotctld", at(rot.port), "--rotator-step", "0"};
  options.insert(options.end(), travel.begin(), travel.end());
  RotatorRun r;
  r.run = finishTrack(dir, startTrack(dir, "ISS", kIssOverhead, 60, options), 120);
  r.received = positionsIn(rot.log);
  return r;
}

double largestAzimuthStep(const std::vector<std::pair<double, double>>& p) {
  double largest = 0;
  for (std::size_t i = 1; i < p.size(); ++i) largest = std::max(largest, std::abs(p[i].first - p[i - 1].first));
  return largest;
}

TEST(RotatorPlansThePass, FlippedPastTheZenithOnARotatorOfHalfASky) {
  // hamlib's dummy takes elevations over 90 only so started; its \dump_caps still says 90.
  const RotatorRun r = followOverheadPass(
      {"-C", "max_el=180"}, {"--rotator-min-az", "0", "--rotator-max-az", "360", "--rotator-max-el", "180"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_GE(r.received.size(), 50u) << r.run.out;
  EXPECT_LE(largestAzimuthStep(r.received), 10.0);
  double highest = 0;
  for (const auto& [az, el] : r.received) {
    EXPECT_GE(az, 0.0);
    EXPECT_LE(az, 360.0);
    highest = std::max(highest, el);
  }
  EXPECT_GT(highest, 90.0);
  EXPECT_NE(r.run.err.find("ISS (ZARYA): the pass is followed flipped"), std::string::npos) << r.run.err;
}

TEST(RotatorPlansThePass, AcrossTheStopOnceSaidAtTheStart) {
  const RotatorRun r = followOverheadPass({}, {"--rotator-min-az", "0", "--rotator-max-az", "360"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_GE(r.received.size(), 50u) << r.run.out;
  int swings = 0;
  for (std::size_t i = 1; i < r.received.size(); ++i)
    swings += std::abs(r.received[i].first - r.received[i - 1].first) > 10;
  EXPECT_EQ(swings, 1);
  for (const auto& [az, el] : r.received) EXPECT_LE(el, 90.0);
  const std::vector<std::string> said = linesOf(r.run.err);
  ASSERT_EQ(said.size(), 1u) << r.run.err;
  EXPECT_EQ(said[0].rfind("ISS (ZARYA): the rotator crosses its stop once, at azimuth ", 0), 0u) << said[0];
}

TEST(RotatorPlansThePass, InsideAnOverlapNoStopIsCrossed) {
  const RotatorRun r = followOverheadPass({}, {"--rotator-min-az", "-180", "--rotator-max-az", "540"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_GE(r.received.size(), 50u) << r.run.out;
  EXPECT_LE(largestAzimuthStep(r.received), 10.0);
  EXPECT_EQ(r.run.err, "");
}

}  // namespace

namespace {

test_support::ProcessResult vellorIn(const fs::path& dir, const std::vector<std::string>& args) {
  test_support::ProcessOptions opt;
  opt.args = args;
  return test_support::runProcess(VELLOR_PATH, dir, opt);
}

// Types a beacon into the catalogue record named `shortName`, as catalogue maintenance files it.
void typeBeacon(const fs::path& dir, const std::string& shortName, float mhz) {
  std::fstream f(dir / "SATKEPN.DAT", std::ios::in | std::ios::out | std::ios::binary);
  records::RecordBytes bytes{};
  for (std::streamoff at = 0; f.seekg(at) && f.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
       at += static_cast<std::streamoff>(bytes.size())) {
    if (records::endsListing(bytes)) break;
    records::ElementRecord e = records::decodeRecord(bytes);
    if (e.name.substr(0, e.name.find_last_not_of(' ') + 1) != shortName) continue;
    e.beaconFreq = mhz;
    const records::RecordBytes changed = records::encodeRecord(e);
    f.seekp(at);
    f.write(reinterpret_cast<const char*>(changed.data()), changed.size());
    return;
  }
  FAIL() << "no record " << shortName;
}

TEST(TransmittersCommand, JsonCsvAndTextOfTheFolderWithTheCataloguesBeaconFirst) {
  TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  const auto json = vellorIn(dir.path, {"transmitters", "--sat", "AO-73", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.out;
  EXPECT_EQ(json.out,
            "[\n"
            "  {\n"
            "    \"satellite\": \"FUNCUBE-1 (AO-73)\",\n"
            "    \"catalogue_number\": 39444,\n"
            "    \"uuid\": \"AO73linear39444aBcDe01\",\n"
            "    \"description\": \"Mode U/V Linear Transponder\",\n"
            "    \"type\": \"Transponder\",\n"
            "    \"mode\": \"USB\",\n"
            "    \"alive\": true,\n"
            "    \"downlink_low_hz\": 145950000,\n"
            "    \"downlink_high_hz\": 145970000,\n"
            "    \"uplink_low_hz\": 435130000,\n"
            "    \"uplink_high_hz\": 435150000,\n"
            "    \"invert\": true\n"
            "  },\n"
            "  {\n"
            "    \"satellite\": \"FUNCUBE-1 (AO-73)\",\n"
            "    \"catalogue_number\": 39444,\n"
            "    \"uuid\": \"AO73bpskTl39444aBcDe02\",\n"
            "    \"description\": \"BPSK Telemetry\",\n"
            "    \"type\": \"Transmitter\",\n"
            "    \"mode\": \"BPSK\",\n"
            "    \"alive\": true,\n"
            "    \"downlink_low_hz\": 145935000,\n"
            "    \"downlink_high_hz\": 145935000,\n"
            "    \"uplink_low_hz\": null,\n"
            "    \"uplink_high_hz\": null,\n"
            "    \"invert\": false\n"
            "  }\n"
            "]\n");
  typeBeacon(dir.path, "NOAA_19", 137.5f);
  const auto csv = vellorIn(dir.path, {"transmitters", "--sat", "NOAA 19", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.out;
  EXPECT_EQ(csv.out,
            "satellite,catalogue_number,uuid,description,type,mode,alive,downlink_low_hz,downlink_high_hz,"
            "uplink_low_hz,uplink_high_hz,invert\n"
            "NOAA 19,33591,,the catalogue's beacon,Transmitter,,true,137500000,137500000,,,false\n"
            "NOAA 19,33591,NOAA19apt33591aBcDeF01,APT,Transmitter,APT,true,137100000,137100000,,,false\n");
  const auto text = vellorIn(dir.path, {"transmitters", "--sat", "NOAA 19", "--sat", "FO-29"});
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out,
            "NOAA 19  33591\n"
            "  the catalogue's beacon           -      down 137.500000              up -\n"
            "  APT                              APT    down 137.100000              up -\n"
            "\n"
            "JAS-2 (FO-29)  24278\n"
            "  Mode V/U Linear Transponder      USB    down 435.800000-435.900000   up 145.900000-146.000000    "
            "inverting\n"
            "  CW Beacon                        CW     down 435.795000              up -\n");
  // Without transmitters.json (a folder getbul has not filled yet) a satellite has none.
  fs::remove(dir.path / "transmitters.json");
  const auto none = vellorIn(dir.path, {"transmitters", "--sat", "ISS"});
  ASSERT_EQ(none.status, 0) << none.out;
  EXPECT_EQ(none.out, "ISS (ZARYA)  25544\n  none\n");
}

TEST(TransmittersCommand, TheCataloguesBeaconWinsOverABeaconOfSatnogsDbInTrack) {
  TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  HamlibDaemon radio{"rigctld"};
  radio.start(dir.path);
  ASSERT_TRUE(accepting(radio.port));
  typeBeacon(dir.path, "NOAA_19", 137.5f);
  const TrackRun r = finishTrack(dir, startTrack(dir, "NOAA 19", kIssOverhead, 2, {"--rigctld", at(radio.port)}), 30);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Printed> printed = printedLines(r.out);
  ASSERT_EQ(printed.size(), 2u) << r.out;
  EXPECT_EQ(printed[0].transmitter, "the catalogue's beacon");
  EXPECT_EQ(printed[0].satDown, 137500000);
  // A named transmitter is taken over it; a name that matches none ends the run with one line.
  const TrackRun apt = finishTrack(
      dir, startTrack(dir, "NOAA 19", kIssOverhead, 1, {"--rigctld", at(radio.port), "--transmitter", "apt"}), 30);
  ASSERT_EQ(apt.status, 0) << apt.err;
  EXPECT_EQ(printedLines(apt.out).at(0).satDown, 137100000);
  const TrackRun none = finishTrack(
      dir, startTrack(dir, "NOAA 19", kIssOverhead, 1, {"--rigctld", at(radio.port), "--transmitter", "sstv"}), 30);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "vellor track: no transmitter of NOAA 19 matches \"sstv\" (vellor transmitters --sat lists them)\n");
}

}  // namespace

namespace {

// The rotator's positions as its log stamps them (rotctld -Z): the second
// of each command, and the azimuth and elevation.
struct Stamped {
  std::int64_t unix = 0;
  double az = 0, el = 0;
};

std::vector<Stamped> stampedPositionsIn(const fs::path& log) {
  std::vector<Stamped> found;
  for (const std::string& line : linesOf(test_support::readFile(log))) {
    const std::vector<std::string> q = quotedAfter(line, "rotctl(d): P '");
    if (q.size() < 2 || line.size() < 19) continue;
    found.push_back({unixOf(line.substr(0, 19) + "Z"), std::stod(q[0]), std::stod(q[1])});
  }
  return found;
}

double azimuthGap(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

constexpr const char* kTodayStation = "41.73,-72.71,30,W1AW";

// A data folder of today's sets (vellor --init, getbul with CelesTrak's OMM
// CSV, bulsel and elconv as getbul starts them), with the sample's transmitters.
fs::path todaysFolder(const TempFolder& root) {
  test_support::ProcessOptions init;
  init.args = {"--init", "sat", "--station", kTodayStation};
  EXPECT_EQ(test_support::runProcess(VELLOR_PATH, root.path, init).status, 0);
  const fs::path dir = root.path / "sat";
  fs::copy_file(fs::path(SOURCE_DIR) / "tests/fixtures/today/amateur.csv", dir / "amateur.csv");
  fs::copy_file(fs::path(SOURCE_DIR) / "sample/transmitters.json", dir / "transmitters.json",
                fs::copy_options::overwrite_existing);
  test_support::ProcessOptions getbul;
  getbul.args = {"amateur.csv"};
  getbul.mergeStderr = true;
  const auto r = test_support::runProcess(GETBUL_PATH, dir, getbul);
  EXPECT_EQ(r.status, 0) << r.out;
  return dir;
}

// F10 on the GRAPH screen with ISS chosen: the rotator of RIG.CFG follows it
// for a while on the system clock; the positions it was sent.
std::vector<Stamped> interactiveRotator(const fs::path& dir, const std::string& rigCfgExtra) {
  HamlibDaemon rot{"rotctld", {"-Z"}};
  rot.start(dir);
  EXPECT_TRUE(accepting(rot.port));
  // Below the horizon too (min-elevation -90), every move sent (rotator-step 0).
  std::ofstream(dir / "RIG.CFG") << "rotctld = 127.0.0.1:" << rot.port << "\nmin-elevation = -90\nrotator-step = 0\n"
                                 << rigCfgExtra;
  test_support::TmuxSession t("'" + std::string(VELLOR_PATH) + "'; sleep 60",
                              {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir});
  EXPECT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.type("R");
  EXPECT_TRUE(t.waitForText("UTC DATE  = ")) << t.screen();
  t.press("Enter");  // the PC clock stays the system clock
  EXPECT_TRUE(t.waitForText("ENTER NEW UTC-TIME")) << t.screen();
  t.press("Enter");
  EXPECT_TRUE(t.waitForText("REALTIME SATELLITE TRACKING")) << t.screen();
  t.press("F9");
  EXPECT_TRUE(t.waitForText("[F10]=SINGLESAT")) << t.screen();
  t.press("F10");
  t.type("ISS");
  t.press("Enter");
  // Ten seconds of positions (polled: a loaded machine draws late).
  t.waitFor([&] { return stampedPositionsIn(rot.log).size() >= 12; }, std::chrono::seconds(60));
  std::vector<Stamped> found = stampedPositionsIn(rot.log);
  EXPECT_GE(found.size(), 12u) << t.screen();
  return found;
}

// The smallest azimuth gap of a position to the reference at its second or the one before
// (a command goes out just after its second begins).
double gapToReference(const Stamped& p, const std::map<std::int64_t, double>& reference) {
  double best = 360;
  for (std::int64_t t : {p.unix, p.unix - 1})
    if (auto it = reference.find(t); it != reference.end()) best = std::min(best, azimuthGap(p.az, it->second));
  return best;
}

std::map<std::int64_t, double> skyfieldAzimuths(const fs::path& dir, std::int64_t start, int seconds) {
  std::ostringstream command;
  command << "/usr/bin/python3 " << test_support::shellQuote(std::string(SOURCE_DIR) + "/tests/support/range_rates.py")
          << " " << test_support::shellQuote((dir / "NASADATA.ORB").string()) << " ISS 41.73 -72.71 30 " << start << " "
          << seconds;
  std::map<std::int64_t, double> az;
  std::istringstream in(test_support::commandOutput(command.str()));
  std::int64_t t = 0;
  double a = 0, el = 0, rr = 0;
  while (in >> t >> a >> el >> rr) az[t] = a;
  return az;
}

TEST(InteractiveRotator, FollowsSgp4OnTheFullSetsAndTheKeplerEngineWhenRigCfgSaysSo) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempFolder root;
  const fs::path dir = todaysFolder(root);
  ASSERT_TRUE(fs::exists(dir / "NASADATA.ORB") && fs::exists(dir / "SATKEPN.DAT"));

  const std::vector<Stamped> sgp4 = interactiveRotator(dir, "");
  ASSERT_GE(sgp4.size(), 12u);
  const std::int64_t from = sgp4.front().unix - 1, to = sgp4.back().unix;
  const std::map<std::int64_t, double> sky = skyfieldAzimuths(dir, from, static_cast<int>(to - from + 1));
  for (const Stamped& p : sgp4) EXPECT_LE(gapToReference(p, sky), 0.1) << iso(p.unix) << " az " << p.az;

  // The 1990 model: the positions of vellor track on the Kepler engine at the same seconds.
  const std::vector<Stamped> kepler = interactiveRotator(dir, "engine = kepler\n");
  ASSERT_GE(kepler.size(), 12u);
  test_support::ProcessOptions track;
  const std::int64_t kFrom = kepler.front().unix - 1;
  const int kSeconds = static_cast<int>(kepler.back().unix - kFrom + 1);
  track.args = {
      "track", "--sat", "ISS", "--engine", "kepler", "--start", iso(kFrom), "--seconds", std::to_string(kSeconds)};
  track.timeout = std::chrono::seconds(kSeconds + 60);
  const auto lines = test_support::runProcess(VELLOR_PATH, dir, track);
  ASSERT_EQ(lines.status, 0) << lines.out;
  std::map<std::int64_t, double> keplerAz;
  for (const std::string& line : linesOf(lines.out))
    keplerAz[unixOf(line.substr(0, 20))] = std::stod(wordsAfter(line, "az ", 1).at(0));
  double largestFromSgp4 = 0;
  const std::map<std::int64_t, double> skyNow = skyfieldAzimuths(dir, kFrom, kSeconds);
  for (const Stamped& p : kepler) {
    EXPECT_LE(gapToReference(p, keplerAz), 0.1 + 0.05) << iso(p.unix) << " az " << p.az;  // track prints 0.1 degree
    largestFromSgp4 = std::max(largestFromSgp4, gapToReference(p, skyNow));
  }
  EXPECT_GT(largestFromSgp4, 0.2);  // the two models are told apart
}

}  // namespace
