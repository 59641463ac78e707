// SPDX-License-Identifier: GPL-3.0-or-later
// The hamlib daemon sessions without a daemon: addresses, answers, limits,
// and sockets of the test's own that refuse, never answer or answer errors.
#include "rig/rig.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// A listening socket on 127.0.0.1 and a free port; the kernel completes
// connects into its backlog, so a session connects and then hears nothing.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
};

rig::Session sessionOn(int port) { return rig::makeSession("rotctld", {"127.0.0.1", port, {}}); }

// Pumps for `ms`, each wait bounded by 100 ms; answers the longest single wait.
std::int64_t runFor(rig::Session& s, std::int64_t ms) {
  const std::int64_t end = rig::monotonicMs() + ms;
  std::int64_t longest = 0;
  while (rig::monotonicMs() < end) {
    const std::int64_t before = rig::monotonicMs();
    rig::waitAndPump({&s}, std::min(end, before + 100));
    longest = std::max(longest, rig::monotonicMs() - before);
  }
  return longest;
}

TEST(RigEndpoint, HostAndPortForms) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  for (const Case& c : {Case{"127.0.0.1", "127.0.0.1", 4533}, Case{"127.0.0.1:4600", "127.0.0.1", 4600},
                        Case{"localhost:4601", "localhost", 4601}, Case{":4602", "127.0.0.1", 4602},
                        Case{"[::1]:4603", "::1", 4603}, Case{"[::1]", "::1", 4533}}) {
    std::string why;
    const std::optional<rig::Endpoint> e = rig::parseEndpoint(c.text, rig::kRotctldPort, why);
    ASSERT_TRUE(e) << c.text << ": " << why;
    EXPECT_EQ(e->host, c.host) << c.text;
    EXPECT_EQ(e->port, c.port) << c.text;
    EXPECT_FALSE(e->address.empty()) << c.text;
  }
}

TEST(RigEndpoint, UnusableTextsSayWhy) {
  for (const char* text :
       {"127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:x", "127.0.0.1:", "[::1", "[::1]x", "::1:4533"}) {
    std::string why;
    EXPECT_FALSE(rig::parseEndpoint(text, rig::kRigctldPort, why)) << text;
    EXPECT_NE(why.find(text), std::string::npos) << why;
  }
}

TEST(RigReport, HamlibMeaningOfTheCode) {
  EXPECT_EQ(rig::reportMeaning(-1), "Invalid parameter");
  EXPECT_EQ(rig::reportMeaning(-5), "Communication timed out");
  EXPECT_EQ(rig::reportMeaning(-9), "Command rejected by the rig");
  EXPECT_EQ(rig::reportMeaning(-11), "Feature not available");
  EXPECT_EQ(rig::reportMeaning(-20), "Rig is not powered on");
  EXPECT_EQ(rig::reportMeaning(-42), "hamlib error 42, not known to this program");
}

TEST(RigLimits, ReadFromDumpCaps) {
  // The lines as the dummy rotator of hamlib 4.5 writes them.
  const std::string dump =
      "Caps dump for model:\t1\nRot type:\t\tAz-El\n"
      "Min Azimuth:\t\t-180.00\nMax Azimuth:\t\t450.00\nMin Elevation:\t\t0.00\nMax Elevation:\t\t90.00\n"
      "Has priv data:\t\tN\n";
  rig::RotatorLimits l;
  std::vector<std::string> ignored;
  EXPECT_EQ(rig::readRotatorLimits(dump, l, ignored), 4);
  EXPECT_TRUE(ignored.empty());
  EXPECT_EQ(l.minAzimuth, -180);
  EXPECT_EQ(l.maxAzimuth, 450);
  EXPECT_EQ(l.minElevation, 0);
  EXPECT_EQ(l.maxElevation, 90);
  rig::RotatorLimits unchanged;
  EXPECT_EQ(rig::readRotatorLimits("Rot type: Az-El\nMax Azimuth: none\n", unchanged, ignored), 0);
  EXPECT_EQ(unchanged.maxAzimuth, 360);
}

TEST(RigSession, NeverAnsweringDaemonNeverBlocks) {
  Listener quiet;
  rig::Session s = sessionOn(quiet.port);
  rig::send(s, "P 10.0 20.0");
  const std::int64_t longest = runFor(s, rig::kAnswerTimeoutMs + 1500);
  EXPECT_LE(longest, 150);  // each wait ends by its own bound
  ASSERT_FALSE(s.messages.empty());
  EXPECT_EQ(s.messages.size(), 1u) << s.messages.back();  // said once; a connect alone is no recovery
  EXPECT_NE(s.messages[0].find("no answer to P 10.0 20.0; trying again"), std::string::npos) << s.messages[0];
  rig::finish(s, 200);
  EXPECT_EQ(s.fd, -1);
}

TEST(RigSession, RefusedThenAcceptedSaysEachOnce) {
  int port = 0;
  {
    Listener gone;
    port = gone.port;
  }  // closed: connects are refused
  rig::Session s = sessionOn(port);
  runFor(s, 1500);  // several back-offs
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_NE(s.messages[0].find("Connection refused"), std::string::npos) << s.messages[0];
  EXPECT_EQ(s.connections, 0u);
}

TEST(RigSession, ErrorAnswerWithMeaningSaidOnceUntilSuccess) {
  Listener l;
  rig::Session s = sessionOn(l.port);
  std::thread daemon([&] {
    const int c = ::accept(l.fd, nullptr, nullptr);
    std::string in;
    char buf[256];
    int answered = 0;
    while (answered < 3) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 3000) <= 0) break;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      in.append(buf, static_cast<std::size_t>(n));
      for (std::size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1), ++answered) {
        const char* answer = answered < 2 ? "RPRT -1\n" : "RPRT 0\n";
        ::write(c, answer, std::char_traits<char>::length(answer));
      }
    }
    ::close(c);
  });
  for (const char* command : {"P 500.0 0.0", "P 501.0 0.0", "P 10.0 0.0"}) {
    rig::send(s, command);
    runFor(s, 300);
  }
  daemon.join();
  ASSERT_EQ(s.replies.size(), 3u);
  EXPECT_EQ(s.replies[0].report, -1);
  EXPECT_EQ(s.replies[2].report, 0);
  ASSERT_GE(s.messages.size(), 1u);
  EXPECT_NE(s.messages[0].find("P 500.0 0.0: RPRT -1 (Invalid parameter)"), std::string::npos) << s.messages[0];
  int reports = 0;
  for (const std::string& m : s.messages) reports += m.find("RPRT") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

TEST(RigSession, QueuedCommandOfTheSameWordIsReplaced) {
  rig::Session s = sessionOn(1);
  rig::send(s, "P 1.0 1.0");
  rig::send(s, "F 145800000");
  rig::send(s, "P 2.0 2.0");
  ASSERT_EQ(s.queue.size(), 2u);
  EXPECT_EQ(s.queue[0], "P 2.0 2.0");
  EXPECT_EQ(s.queue[1], "F 145800000");
}

TEST(RigReport, CodesOutsideTheTableAreNotKnown) {
  struct Case {
    int code;
    const char* meaning;
  };
  for (const Case& c :
       {Case{std::numeric_limits<int>::min(), "hamlib error 2147483648, not known to this program"},
        Case{std::numeric_limits<int>::max(), "hamlib error 2147483647, not known to this program"},
        Case{-21, "hamlib error 21, not known to this program"}, Case{0, "Command completed successfully"}})
    EXPECT_EQ(rig::reportMeaning(c.code), c.meaning) << c.code;
}

// A daemon of the test's own on `l`: for each command line received, the
// answer `answerTo` gives (sent whole, whatever its size); ends when the
// session closes or after `commands` commands.
std::thread answeringDaemon(Listener& l, int commands, std::function<std::string(int)> answerTo) {
  return std::thread([&l, commands, answerTo] {
    const int c = ::accept(l.fd, nullptr, nullptr);
    std::string in;
    char buf[256];
    int answered = 0;
    while (answered < commands) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 3000) <= 0) break;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      in.append(buf, static_cast<std::size_t>(n));
      for (std::size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1), ++answered) {
        const std::string answer = answerTo(answered);
        for (std::size_t sent = 0; sent < answer.size();) {
          const ssize_t put = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
          if (put <= 0) break;
          sent += static_cast<std::size_t>(put);
        }
      }
    }
    ::close(c);
  });
}

TEST(RigSession, CodesNoTableHoldsAreSaidAsUnknown) {
  Listener l;
  rig::Session s = sessionOn(l.port);
  const std::vector<std::string> codes = {"-2147483648", "-99999999999999999999", "2147483647", "-3000000000"};
  std::thread daemon =
      answeringDaemon(l, 4, [&](int i) { return "RPRT " + codes[static_cast<std::size_t>(i)] + "\n"; });
  // Each of another word: an error is said once for each word and code.
  for (const char* command : {"P 1.0 0.0", "F 145800000", "I 435000000", "S 1 VFOB"}) {
    rig::send(s, command);
    runFor(s, 300);
  }
  daemon.join();
  ASSERT_EQ(s.replies.size(), 4u);
  EXPECT_EQ(s.replies[0].report, std::numeric_limits<int>::min());
  for (const rig::Reply& r : s.replies) EXPECT_NE(r.report, 0) << r.reportText;  // never taken as done
  const std::string said = [&] {
    std::string all;
    for (const std::string& m : s.messages) all += m + "\n";
    return all;
  }();
  EXPECT_NE(said.find("P 1.0 0.0: RPRT -2147483648 (hamlib error 2147483648, not known to this program)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("F 145800000: RPRT -99999999999999999999 (not a code known to this program)"), std::string::npos)
      << said;
  EXPECT_NE(said.find("S 1 VFOB: RPRT -3000000000 (not a code known to this program)"), std::string::npos) << said;
  EXPECT_NE(said.find("I 435000000: RPRT 2147483647 (hamlib error 2147483647, not known to this program)"),
            std::string::npos)
      << said;
}

// An answer past the bounds: the session says so once, closes and tries
// again, and no wait is held up by the bytes still coming.
TEST(RigSession, AnswersPastTheirBoundsAreTheDaemonsFault) {
  struct Case {
    const char* label;
    std::function<std::string()> answer;
    const char* why;
  };
  const Case cases[] = {
      // 4 MB without a line end: a daemon that streams.
      {"endless line", [] { return std::string(4 << 20, 'A'); }, "an answer line longer than 64 KB; trying again"},
      // 1.5 MB of short lines and only then the end.
      {"huge answer",
       [] {
         std::string a;
         while (a.size() < (3u << 19)) a += "Max Azimuth: 450.00\n";
         return a + "RPRT 0\n";
       },
       "an answer longer than 1 MB; trying again"},
  };
  for (const Case& c : cases) {
    Listener l;
    rig::Session s = sessionOn(l.port);
    std::thread daemon = answeringDaemon(l, 1, [&](int) { return c.answer(); });
    rig::send(s, "\\dump_caps");
    const std::int64_t longest = runFor(s, 1500);
    rig::closeSession(s);
    daemon.join();
    EXPECT_LE(longest, 150) << c.label;
    EXPECT_TRUE(s.replies.empty()) << c.label;
    ASSERT_EQ(s.messages.size(), 1u) << c.label;
    EXPECT_NE(s.messages[0].find(c.why), std::string::npos) << c.label << ": " << s.messages[0];
  }
}

TEST(RigLimits, TravelThatIsNoTravelIsLeftOut) {
  struct Case {
    const char* dump;
    rig::RotatorLimits want;
    const char* ignored;
  };
  const Case cases[] = {
      {"Min Azimuth: nan\nMax Azimuth: inf\nMin Elevation: nan\nMax Elevation: -inf\n",
       {0, 360, 0, 90},
       "Min Azimuth: nan, Max Azimuth: inf, Min Elevation: nan, Max Elevation: -inf"},
      {"Min Azimuth: -180\nMax Azimuth: 540\nMin Elevation: 0\nMax Elevation: -inf\n",
       {-180, 540, 0, 90},
       "Max Elevation: -inf"},
      {"Min Azimuth: 200\nMax Azimuth: 100\nMin Elevation: 90\nMax Elevation: 0\n",
       {0, 360, 0, 90},
       "Min Azimuth: 200 above Max Azimuth: 100, Min Elevation: 90 above Max Elevation: 0"},
      // A minimum above the maximum that the daemon left unsaid.
      {"Min Azimuth: 400\n", {0, 360, 0, 90}, "Min Azimuth: 400 above Max Azimuth: 360"},
      {"Min Azimuth: -180\nMax Azimuth: 180\n", {-180, 180, 0, 90}, ""},
  };
  for (const Case& c : cases) {
    rig::RotatorLimits l;
    std::vector<std::string> ignored;
    rig::readRotatorLimits(c.dump, l, ignored);
    EXPECT_EQ(l.minAzimuth, c.want.minAzimuth) << c.dump;
    EXPECT_EQ(l.maxAzimuth, c.want.maxAzimuth) << c.dump;
    EXPECT_EQ(l.minElevation, c.want.minElevation) << c.dump;
    EXPECT_EQ(l.maxElevation, c.want.maxElevation) << c.dump;
    std::string joined;
    for (const std::string& i : ignored) joined += (joined.empty() ? "" : ", ") + i;
    EXPECT_EQ(joined, c.ignored) << c.dump;
  }
}

}  // namespace
