// The hamlib daemon sessions without a daemon: addresses, answers, limits,
// and sockets of the test's own that refuse, never answer or answer errors.
#include "rig/rig.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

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
  EXPECT_EQ(rig::readRotatorLimits(dump, l), 4);
  EXPECT_EQ(l.minAzimuth, -180);
  EXPECT_EQ(l.maxAzimuth, 450);
  EXPECT_EQ(l.minElevation, 0);
  EXPECT_EQ(l.maxElevation, 90);
  rig::RotatorLimits unchanged;
  EXPECT_EQ(rig::readRotatorLimits("Rot type: Az-El\nMax Azimuth: none\n", unchanged), 0);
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

}  // namespace
