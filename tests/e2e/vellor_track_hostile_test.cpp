// SPDX-License-Identifier: GPL-3.0-or-later
// vellor track against a rotator daemon that answers in a hostile way: a
// daemon of the test's own on 127.0.0.1 (a free port) that gives travel
// that is no travel, streams without a line end, or answers error codes no
// table holds. The run must go on at its pace of one line a second, say each
// fault in one line, and send the rotator only positions it can take.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A minute into the sample ISS's pass over the sample station, 2018-01-21 00:42:17 to 00:53:03.
constexpr std::int64_t kInPass = 1516495337 + 60;

std::string iso(std::int64_t t) {
  char text[32];
  std::time_t tt = t;
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&tt));
  return text;
}

enum class Mode { NanTravel, InvertedTravel, Flood, LeastIntCode };

// The daemon: every connection served in a thread of its own; the command
// lines received are kept. Stops when the test ends.
struct HostileDaemon {
  Mode mode;
  int fd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::mutex m;
  std::vector<std::string> commands;
  std::vector<std::thread> threads;

  explicit HostileDaemon(Mode how) : mode(how) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 16);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    threads.emplace_back([this] { acceptAll(); });
  }
  ~HostileDaemon() {
    stopping = true;
    for (std::thread& t : threads) t.join();
    ::close(fd);
  }

  void acceptAll() {
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd, nullptr, nullptr);
      if (c < 0) continue;
      std::lock_guard<std::mutex> lock(m);
      threads.emplace_back([this, c] { serve(c); });
    }
  }

  bool sendAll(int c, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      pollfd p{c, POLLOUT, 0};
      if (stopping || ::poll(&p, 1, 50) < 0) return false;
      if (p.revents == 0) continue;
      const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string answerTo(const std::string& command) const {
    const bool caps = command.rfind("\\dump_caps", 0) == 0;
    switch (mode) {
      case Mode::NanTravel:
        return caps ? "Min Azimuth: nan\nMax Azimuth: inf\nMin Elevation: nan\nMax Elevation: -inf\nRPRT 0\n"
                    : "RPRT 0\n";
      case Mode::InvertedTravel:
        return caps ? "Min Azimuth: 200\nMax Azimuth: 100\nMin Elevation: 90\nMax Elevation: 0\nRPRT 0\n" : "RPRT 0\n";
      case Mode::LeastIntCode: return "RPRT -2147483648\n";
      case Mode::Flood: return {};
    }
    return {};
  }

  void serve(int c) {
    std::string in;
    char buf[4096];
    while (!stopping) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      in.append(buf, static_cast<std::size_t>(n));
      for (std::size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1)) {
        const std::string command = in.substr(0, end);
        {
          std::lock_guard<std::mutex> lock(m);
          commands.push_back(command);
        }
        if (mode == Mode::Flood) {
          // Bytes without a line end for as long as the peer reads them.
          const std::string chunk(1 << 20, 'A');
          while (sendAll(c, chunk)) {
          }
          ::close(c);
          return;
        }
        if (!sendAll(c, answerTo(command))) break;
      }
    }
    ::close(c);
  }

  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(m);
    return commands;
  }
};

struct TrackRun {
  test_support::ProcessResult result;
  double seconds = 0;
  std::vector<std::string> printed, said;  // lines of the seconds, and the other lines
  std::vector<std::string> plan;           // the rotator's plan of the pass, said once at its start
};

TrackRun trackWith(const HostileDaemon& d, int seconds) {
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  test_support::ProcessOptions opt;
  opt.args = {"track",
              "--sat",
              "ISS",
              "--rotctld",
              "127.0.0.1:" + std::to_string(d.port),
              "--start",
              iso(kInPass),
              "--seconds",
              std::to_string(seconds)};
  opt.mergeStderr = true;
  opt.timeout = std::chrono::seconds(30);
  const auto start = std::chrono::steady_clock::now();
  TrackRun r;
  r.result = test_support::runProcess(VELLOR_PATH, dir.path, opt);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::istringstream lines(r.result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ISS (ZARYA): the rotator ", 0) == 0)
      r.plan.push_back(line);
    else
      (line.rfind("2018-01-21T", 0) == 0 ? r.printed : r.said).push_back(line);
  }
  return r;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(TrackHostileDaemon, TravelThatIsNoTravelIsIgnoredWithOneLine) {
  struct Case {
    Mode mode;
    const char* said;
  };
  for (const Case& c : {Case{Mode::NanTravel,
                             "travel of \\dump_caps not used (Min Azimuth: nan, Max Azimuth: inf, Min Elevation: "
                             "nan, Max Elevation: -inf)"},
                        Case{Mode::InvertedTravel,
                             "travel of \\dump_caps not used (Min Azimuth: 200 above Max Azimuth: 100, Min "
                             "Elevation: 90 above Max Elevation: 0)"}}) {
    HostileDaemon d(c.mode);
    const TrackRun r = trackWith(d, 4);
    EXPECT_EQ(r.result.status, 0) << r.result.out;
    EXPECT_EQ(r.printed.size(), 4u) << r.result.out;
    ASSERT_EQ(r.said.size(), 1u) << r.result.out;
    EXPECT_NE(r.said[0].find(c.said), std::string::npos) << r.said[0];
    // The travel left as it was, 0-360: the pass across north crosses the stop, said once.
    ASSERT_EQ(r.plan.size(), 1u) << r.result.out;
    EXPECT_NE(r.plan[0].find("crosses its stop once"), std::string::npos) << r.plan[0];
    // Every position within the travel of a rotator that said nothing usable: 0-360, 0-90.
    int positions = 0;
    for (const std::string& command : d.received()) {
      if (command.rfind("P ", 0) != 0) continue;
      ++positions;
      double az = NAN, el = NAN;
      std::istringstream(command.substr(2)) >> az >> el;
      EXPECT_TRUE(std::isfinite(az) && az >= 0 && az <= 360) << command;
      EXPECT_TRUE(std::isfinite(el) && el >= 0 && el <= 90) << command;
      EXPECT_GT(el, 0) << command;  // the satellite is up: not held at a bad limit
    }
    EXPECT_GE(positions, 1) << joined(d.received());
  }
}

TEST(TrackHostileDaemon, StreamWithoutLineEndKeepsThePace) {
  HostileDaemon d(Mode::Flood);
  const TrackRun r = trackWith(d, 5);
  EXPECT_EQ(r.result.status, 0) << r.result.out.substr(0, 2000);
  EXPECT_EQ(r.printed.size(), 5u) << r.result.out.substr(0, 2000);
  EXPECT_LT(r.seconds, 12) << "the pace of one line a second did not hold";
  ASSERT_FALSE(r.said.empty());
  EXPECT_NE(r.said[0].find("an answer line longer than 64 KB; trying again"), std::string::npos) << r.said[0];
  EXPECT_EQ(r.said.size(), 1u) << joined(r.said);  // said once while the daemon stays at fault
}

TEST(TrackHostileDaemon, LeastIntCodeIsAnUnknownError) {
  HostileDaemon d(Mode::LeastIntCode);
  const TrackRun r = trackWith(d, 3);
  EXPECT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_EQ(r.printed.size(), 3u) << r.result.out;
  EXPECT_NE(r.result.out.find("RPRT -2147483648 (hamlib error 2147483648, not known to this program)"),
            std::string::npos)
      << r.result.out;
}

}  // namespace
