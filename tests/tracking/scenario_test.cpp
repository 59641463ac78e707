// SPDX-License-Identifier: GPL-3.0-or-later
// Key R's whole path on the headless PC: the date and time screen, the
// year tests, the TABLE screen and the function keys, GRAPH mode and the
// choice of one satellite. Keys come from a script with idle periods; a
// test that lets the script run out looks at the screen of that moment.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tracking/tracking.h"

namespace fs = std::filesystem;

namespace {

using platform::extendedKey;
namespace scan = platform::scan;

records::ElementRecord satellite(const std::string& name, float epochYear, float raan) {
  records::ElementRecord e;
  e.name = name;
  e.epochYear = epochYear;
  e.epochDay = 100.5;
  e.inclination = 98.6f;
  e.raan = raan;
  e.eccentricity = 0.001f;
  e.argPerigee = 20.0f;
  e.meanAnomaly = 30.0f;
  e.meanMotion = 14.3;
  e.epochOrbit = 1000;
  e.beaconFreq = 145.9f;
  return e;
}

struct Tracking : ::testing::Test {
  fs::path dir;
  std::unique_ptr<platform::HeadlessPc> h;
  std::unique_ptr<state::Vellor> v;

  void SetUp() override {
    char tmpl[] = "/tmp/vellor-tracking-XXXXXX";
    dir = ::mkdtemp(tmpl);
    for (const char* name : {"SATBODN.DAT", "SATMAP.DAT"})
      fs::copy_file(fs::path(SOURCE_DIR) / "sample" / name, dir / name);
    writeElements({satellite("ALPHA", 90, 10), satellite("BETA-2", 90, 130), satellite("GAMMA", 89, 250)});
    h = std::make_unique<platform::HeadlessPc>(dir);
    h->setUtc({1990, 4, 15, 12, 30, 0, 0});
    h->exhaustedAfterMs = 3000;
    v = std::make_unique<state::Vellor>(h->pc);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void writeElements(const std::vector<records::ElementRecord>& records) {
    std::ofstream out(dir / "SATKEPN.DAT", std::ios::binary);
    for (const records::ElementRecord& r : records) {
      const records::RecordBytes b = records::encodeRecord(r);
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const records::RecordBytes end = records::terminatorRecord();
    out.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
  }
  // Runs the path until the script has run out; the screen stays as it was.
  void runUntilIdle() { EXPECT_THROW(tracking::runTrackingPath(*v), platform::ScriptExhausted); }
  void press(std::uint8_t scanCode, std::int64_t idleMs = 1500) {
    h->press(extendedKey(scanCode));
    h->idle(idleMs);
  }
  std::string at(int r, int c, std::size_t n) const {
    return platform::rowText(h->pc.screen, r).substr(static_cast<std::size_t>(c - 1), n);
  }
  std::string row(int r) const {
    std::string s = platform::rowText(h->pc.screen, r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string dump() const {
    return platform::inGraphicsMode(h->pc.screen) ? platform::graphicsDump(h->pc.screen)
                                                  : platform::screenDump(h->pc.screen);
  }
  int tonesOf(double hz, double ticks) const {
    int n = 0;
    for (const platform::Tone& t : h->pc.speaker.log) n += t.frequencyHz == hz && t.ticks == ticks;
    return n;
  }
};

TEST_F(Tracking, OpeningScreenShowsTheClockAndTakesANewDate) {
  h->type("25-04-90\r");  // then the script ends at the time prompt
  runUntilIdle();
  EXPECT_TRUE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_EQ(row(15), std::string(29, ' ') + "UTC DATE  = 15.04.1990");  // as shown before the entry
  EXPECT_EQ(row(16), std::string(29, ' ') + "UTC TIME  = 12:30:00");
  EXPECT_EQ(row(20), "  ENTER NEW UTC-TIME  (HH:MM:SS)?..  or       \x11\xC4\xD9");
  const platform::CivilTime now = platform::pcClockNow(h->pc);
  EXPECT_EQ(now.year, 1990);
  EXPECT_EQ(now.month, 4);
  EXPECT_EQ(now.day, 25);
  EXPECT_EQ(h->pc.screen.graphics.colorSelect, 10);
}

TEST_F(Tracking, DatePromptAndItsKeySymbol) {
  runUntilIdle();
  EXPECT_EQ(row(20), "  ENTER NEW UTC-DATE       (DD-MM-YY)?..  or  \x11\xC4\xD9");
  EXPECT_EQ(h->pc.screen.cursorRow, 20);
  EXPECT_EQ(h->pc.screen.cursorCol, 55);  // behind the prompt of one blank at column 54
}

struct ClockAnswer {
  const char* date;
  const char* time;
  platform::CivilTime want;
};

TEST_F(Tracking, ClockAnswers) {
  const ClockAnswer cases[] = {
      {"", "", {1990, 4, 15, 12, 30, 0, 0}},  // kept, the time in whole seconds
      {"25-04-90", "01:02:03", {1990, 4, 25, 1, 2, 3, 0}},
      {"01-06-18", "", {2018, 6, 1, 12, 30, 0, 0}},             // 00-56 are 20xx
      {"32-01-90", "25:00:00", {1990, 4, 15, 12, 30, 0, 500}},  // refused: unchanged, no message
      {"hello", "12", {1990, 4, 15, 12, 0, 0, 0}},
  };
  for (const ClockAnswer& c : cases) {
    TearDown();
    SetUp();
    h->setUtc({1990, 4, 15, 12, 30, 0, 500});
    h->type(std::string(c.date) + "\r" + c.time + "\r");
    h->exhaustedAfterMs = 0;
    // Stop at the first wait after the entries: the clock as they left it.
    EXPECT_THROW(tracking::runTrackingPath(*v), platform::ScriptExhausted);
    platform::CivilTime now =
        platform::civilFromUnixMs(platform::unixMsFromCivil(platform::pcClockNow(h->pc)) - h->idleAfterScriptMs);
    EXPECT_EQ(now.year, c.want.year) << c.date;
    EXPECT_EQ(now.month, c.want.month) << c.date;
    EXPECT_EQ(now.day, c.want.day) << c.date;
    EXPECT_EQ(now.hour, c.want.hour) << c.time;
    EXPECT_EQ(now.minute, c.want.minute) << c.time;
    EXPECT_EQ(now.second, c.want.second) << c.time;
    // An empty time sets the clock to its own reading in whole seconds.
    if (std::string(c.time).empty() || std::string(c.date) == "32-01-90") {
      if (std::string(c.date) != "32-01-90") {
        EXPECT_EQ(now.millisecond, 0) << c.date;
      }
    }
  }
}

struct YearCase {
  int year;
  bool passes;
};

TEST_F(Tracking, SiderealTableTestOfTheClockYear) {
  const YearCase cases[] = {{1989, false}, {1990, true}, {2000, true}, {2026, true}, {2057, false}};
  for (const YearCase& c : cases) {
    TearDown();
    SetUp();
    const float yy = static_cast<float>(c.year % 100);
    writeElements({satellite("ALPHA", yy, 10)});
    h->setUtc({c.year, 6, 1, 0, 0, 0, 0});
    h->type("\r\r");
    h->exhaustedAfterMs = 1000;  // ends inside the 3 s pause or the tracking loop
    runUntilIdle();
    if (c.passes) {
      EXPECT_EQ(row(2), std::string(23, ' ') + "   REALTIME SATELLITE TRACKING") << c.year << dump();
    } else {
      EXPECT_EQ(row(1), "Requested and/or preceeding YEAR NOT in the SIDERAL TIMETABLES.") << c.year;
    }
  }
}

TEST_F(Tracking, FailedTestReturnsInTextModeAfterThreeSeconds) {
  h->setUtc({1989, 6, 1, 0, 0, 0, 0});
  h->type("\r\r");
  const std::int64_t before = h->monotonicMs;
  tracking::runTrackingPath(*v);
  EXPECT_GE(h->monotonicMs - before, 3000);
  EXPECT_FALSE(platform::inGraphicsMode(h->pc.screen));
}

TEST_F(Tracking, TableScreenAndLines) {
  h->type("\r\r");
  h->idle(1500);
  runUntilIdle();
  EXPECT_FALSE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_EQ(row(1).find_first_not_of(' '), 33u) << row(1);  // the sample station label, centred
  EXPECT_EQ(row(3).substr(28), "COORDINATES ON 15.04.1990");
  EXPECT_EQ(at(4, 34, 2), "AT");
  EXPECT_EQ(at(4, 46, 3), "UTC");
  EXPECT_EQ(at(4, 37, 3), "12:");
  EXPECT_EQ(row(25), "   ESC = END                                      F9 = GRAPH <-> TABLE");
  EXPECT_EQ(row(6), "  NAME or     AZ    EL    range  height  latid.  longit.   orbit   PHASE");
  EXPECT_EQ(at(9, 1, 12), "   ALPHA    ");
  EXPECT_EQ(at(10, 1, 12), "   BETA-2   ");
  EXPECT_EQ(at(11, 1, 12), "   GAMMA    ");
  for (int r = 9; r <= 11; ++r) {
    // The elevation field (columns 21-23) decides the line's colour.
    const bool below = at(r, 21, 3).find('-') != std::string::npos;
    const int fg = platform::foregroundAt(h->pc.screen, r, 18);
    if (below)
      EXPECT_EQ(fg, 3) << row(r);
    else
      EXPECT_TRUE(fg == 12 || fg == 28) << row(r);
  }
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 3, 44), 3);
  EXPECT_FALSE(h->pc.screen.cursorVisible);
}

TEST_F(Tracking, F7StepsTheSpeedDigit) {
  const std::pair<int, char> cases[] = {{0, '3'}, {1, '2'}, {2, '1'}, {3, '0'}, {4, '9'}, {10, '3'}};
  for (const auto& [presses, digit] : cases) {
    TearDown();
    SetUp();
    h->type("\r\r");
    for (int i = 0; i < presses; ++i) press(scan::kF7);
    runUntilIdle();
    if (presses > 0) {
      EXPECT_EQ(at(1, 26, 1), std::string(1, digit)) << presses;
    }
  }
}

TEST_F(Tracking, F8TogglesTheBeepLabel) {
  h->type("\r\r");
  press(scan::kF8);
  runUntilIdle();
  EXPECT_EQ(at(1, 41, 3), "OFF");
}

TEST_F(Tracking, F10InTableChangesNothing) {
  h->type("\r\r");
  h->idle(1500);
  runUntilIdle();
  const std::string without = platform::screenDump(h->pc.screen);
  TearDown();
  SetUp();
  h->type("\r\r");
  h->press(extendedKey(scan::kF10));
  h->idle(1500);
  runUntilIdle();
  EXPECT_EQ(platform::screenDump(h->pc.screen), without);
  EXPECT_EQ(tonesOf(1800, 1), 0);
}

TEST_F(Tracking, F9SwitchesToGraphWithATone) {
  h->type("\r\r");
  press(scan::kF9, 3000);
  runUntilIdle();
  ASSERT_TRUE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_EQ(tonesOf(1800, 1), 1);
  EXPECT_EQ(row(1), "[ESC]=END     [F7]=SPEED 3     [F8]=BEEP ON      [F9]=LISTING    [F10]=SINGLESAT");
  EXPECT_EQ(at(20, 2, 14), "Calculated for");
  EXPECT_EQ(at(20, 48, 16), "on 15.04.1990 at");
  EXPECT_EQ(at(20, 74, 5), "h-UTC");
  EXPECT_EQ(at(20, 65, 3), "12:");  // the clock time in the blank field
  EXPECT_EQ(row(22), "  NAME or     AZ    EL    range  height  latid.  longit.   orbit   PHASE");
  EXPECT_EQ(h->pc.screen.graphics.crtRegisters[2] != 0, true);
  EXPECT_TRUE(v->map.mapLoaded);
  // The data line names one of the satellites; each mark ticks when beepOn.
  const std::string line = row(25);
  EXPECT_TRUE(line.find("ALPHA") != std::string::npos || line.find("BETA-2") != std::string::npos ||
              line.find("GAMMA") != std::string::npos)
      << dump();
  int ticks = 0;
  for (const platform::Tone& t : h->pc.speaker.log) ticks += t.background;
  EXPECT_GT(ticks, 0);
}

TEST_F(Tracking, GraphAndBackKeepsTheTracksAndEscReturns) {
  h->type("\r\r");
  press(scan::kF9, 4000);
  press(scan::kF9, 1500);
  ASSERT_FALSE(v->map.mapLoaded);
  h->press(platform::asciiKey(platform::kEscCode));
  tracking::runTrackingPath(*v);
  EXPECT_FALSE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_TRUE(v->map.mapLoaded);
  EXPECT_EQ(v->map.mapImage.width, 640);
  EXPECT_EQ(v->map.mapImage.height, 145);
  for (platform::TrapState s : h->pc.keyboard.trap) EXPECT_EQ(s, platform::TrapState::Off);
  // A second run puts the saved map back: the file is not read again.
  fs::remove(dir / "SATMAP.DAT");
  h->type("\r\r");
  press(scan::kF9, 2000);
  runUntilIdle();
  EXPECT_TRUE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_EQ(at(1, 1, 9), "[ESC]=END");
}

TEST_F(Tracking, ChoiceOfOneSatellite) {
  h->type("\r\r");
  press(scan::kF9, 3000);
  h->press(extendedKey(scan::kF10));
  h->type("NOSUCH\r");
  h->type("GAMMA\r");
  h->idle(5000);
  runUntilIdle();
  ASSERT_TRUE(platform::inGraphicsMode(h->pc.screen));
  EXPECT_EQ(tonesOf(1800, 1), 2);  // F9 and F10
  EXPECT_GE(tonesOf(990, 1), 8);   // the error beep for the unknown name
  EXPECT_EQ(at(25, 4, 5), "GAMMA") << dump();
  EXPECT_EQ(at(25, 73, 8), "SELECTED");
}

// The answer at the choice prompt is one line on row 25: a comma is part of
// the name, never a "Redo from start" whose line end would scroll the map.
struct ChoiceCase {
  const char* typed;
  bool chosen;  // GAMMA is chosen; otherwise the "Not found" prompt waits
};

TEST_F(Tracking, ChoiceAnswersStayOnRow25) {
  const ChoiceCase cases[] = {
      {"GAM,MA\r", false},   {"BETA,2\r", false},  {",\r", false},       {"  GAMMA  \r", true},
      {"\"GAMMA\"\r", true}, {"GAMMAX\b\r", true}, {"GA,\bMMA\r", true},
  };
  for (const ChoiceCase& c : cases) {
    TearDown();
    SetUp();
    h->type("\r\r");
    press(scan::kF9, 3000);
    h->press(extendedKey(scan::kF10));
    h->type(c.typed);
    if (c.chosen) h->idle(5000);
    runUntilIdle();
    ASSERT_TRUE(platform::inGraphicsMode(h->pc.screen)) << c.typed;
    const std::string screen = dump();
    EXPECT_EQ(screen.find("Redo from start"), std::string::npos) << c.typed << "\n" << screen;
    // Nothing has moved up: the legend, the station line and the header.
    EXPECT_EQ(at(1, 15, 11), "[F7]=SPEED ") << c.typed << "\n" << screen;
    EXPECT_EQ(at(20, 2, 14), "Calculated for") << c.typed;
    EXPECT_EQ(row(22), "  NAME or     AZ    EL    range  height  latid.  longit.   orbit   PHASE") << c.typed;
    if (c.chosen) {
      EXPECT_EQ(at(25, 4, 5), "GAMMA") << c.typed << "\n" << screen;
      EXPECT_EQ(at(25, 73, 8), "SELECTED") << c.typed;
    } else {
      EXPECT_EQ(row(25), "Not found, try again or  <CR> for ALL ?") << c.typed << "\n" << screen;
      EXPECT_EQ(h->pc.screen.cursorRow, 25) << c.typed;
    }
  }
}

// Elements that cannot give a position: the TABLE names them with
// "ELEMENTS NOT USABLE" from column 15 in colour 3, the map draws no mark
// for them, and the others are tracked as always.
struct UnusableCase {
  const char* what;
  records::ElementRecord elements;
};

std::vector<UnusableCase> unusableCases() {
  auto with = [](auto change) {
    records::ElementRecord e = satellite("BAD", 90, 70);
    change(e);
    return e;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"mean motion 0 (line 2 cut at column 52)", with([](auto& e) { e.meanMotion = 0; })},
      {"mean motion 1e300", with([](auto& e) { e.meanMotion = 1e300; })},
      {"mean motion 1e-300", with([](auto& e) { e.meanMotion = 1e-300; })},
      {"eccentricity 1.5", with([](auto& e) { e.eccentricity = 1.5f; })},
      {"inclination 200", with([](auto& e) { e.inclination = 200; })},
      {"NaN eccentricity", with([&](auto& e) { e.eccentricity = static_cast<float>(nan); })},
      {"infinite epoch day", with([&](auto& e) { e.epochDay = inf; })},
      {"NaN node", with([&](auto& e) { e.raan = static_cast<float>(nan); })},
      {"infinite orbit number", with([&](auto& e) { e.epochOrbit = static_cast<float>(inf); })},
  };
}

TEST_F(Tracking, UnusableElementsAreNamedInTheTableAndGetNoMark) {
  for (const UnusableCase& c : unusableCases()) {
    TearDown();
    SetUp();
    writeElements({satellite("ALPHA", 90, 10), c.elements, satellite("GAMMA", 90, 250)});
    h->type("\r\r");
    h->idle(1500);
    runUntilIdle();
    EXPECT_EQ(at(10, 1, 14), "     BAD      ") << c.what << "\n" << dump();
    EXPECT_EQ(at(10, 15, 50), "ELEMENTS NOT USABLE                               ") << c.what << "\n" << dump();
    EXPECT_EQ(platform::foregroundAt(h->pc.screen, 10, 15), 3) << c.what;
    EXPECT_NE(at(9, 15, 50).find_first_of("0123456789"), std::string::npos) << c.what << ": ALPHA has values";
    EXPECT_NE(at(11, 15, 50).find_first_of("0123456789"), std::string::npos) << c.what << ": GAMMA has values";
    EXPECT_EQ(dump().find('%'), std::string::npos) << c.what << "\n" << dump();

    // The map: a mark for ALPHA and GAMMA, none for the unusable entry.
    TearDown();
    SetUp();
    writeElements({satellite("ALPHA", 90, 10), c.elements, satellite("GAMMA", 90, 250)});
    h->type("\r\r");
    press(scan::kF9, 3000);
    runUntilIdle();
    ASSERT_TRUE(platform::inGraphicsMode(h->pc.screen)) << c.what;
    EXPECT_TRUE(v->map.previous[0].drawn) << c.what;
    EXPECT_FALSE(v->map.previous[1].drawn) << c.what;
    EXPECT_TRUE(v->map.previous[2].drawn) << c.what;
    EXPECT_TRUE(v->map.firstPassDone) << c.what;
  }
}

// A daemon of the test's own on 127.0.0.1 and a free port: answers every
// line with "RPRT 0" and keeps the lines, for at most 10 s.
struct AnsweringDaemon {
  int fd = -1;
  int port = 0;
  std::mutex m;
  std::vector<std::string> lines;
  std::atomic<bool> stop{false};
  std::thread t;
  AnsweringDaemon() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    t = std::thread([this] { serve(); });
  }
  void serve() {
    pollfd l{fd, POLLIN, 0};
    if (::poll(&l, 1, 10000) <= 0) return;
    const int c = ::accept(fd, nullptr, nullptr);
    std::string in;
    for (int waits = 0; !stop && waits < 1000; ++waits) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[512];
      const ssize_t got = ::read(c, buf, sizeof buf);
      if (got <= 0) break;
      in.append(buf, static_cast<std::size_t>(got));
      for (std::size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1)) {
        const std::lock_guard<std::mutex> lock(m);
        lines.push_back(in.substr(0, end));
        ::write(c, "RPRT 0\n", 7);
      }
    }
    ::close(c);
  }
  bool received(const std::string& prefix, int withinMs) {
    for (int i = 0; i < withinMs / 10; ++i) {
      {
        const std::lock_guard<std::mutex> lock(m);
        for (const std::string& l : lines)
          if (l.rfind(prefix, 0) == 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ~AnsweringDaemon() {
    stop = true;
    t.join();
    ::close(fd);
  }
};

// With a rotator named in RIG.CFG the tracking loop opens the rotator's
// session and asks for its limits; the screen is that of the choice
// without it. (The positions follow the daemon's answer, in real time,
// while the headless loop runs in virtual time: they are checked with the
// real daemons in tests/e2e/vellor_track_test.cpp.)
TEST_F(Tracking, ChosenSatelliteDrivesTheRotatorOfRigCfg) {
  AnsweringDaemon rotator;
  std::ofstream(dir / "RIG.CFG") << "# the rotator\nrotctld = 127.0.0.1:" << rotator.port << "\n";
  h->type("\r\r");
  press(scan::kF9, 3000);
  h->press(extendedKey(scan::kF10));
  h->type("GAMMA\r");
  h->idle(5000);
  runUntilIdle();
  EXPECT_TRUE(rotator.received("\\dump_caps", 3000));
  EXPECT_EQ(at(25, 4, 5), "GAMMA") << dump();
  EXPECT_EQ(at(25, 73, 8), "SELECTED");
}

}  // namespace
