// SPDX-License-Identifier: GPL-3.0-or-later
// The printer against a real print service: a private cupsd in the test's
// own folder, listening on a socket there, with a capture backend that
// writes each job's bytes to a file. The program is pointed at it through
// CUPS_SERVER, as a user would point it at a print server.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/prediction_entries.h"
#include "platform/error.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/printer/printer.h"
#include "prediction/output_channel.h"
#include "prediction/prediction.h"
#include "prediction/printer_check.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* findProgram(std::initializer_list<const char*> candidates) {
  for (const char* c : candidates)
    if (::access(c, X_OK) == 0) return c;
  return nullptr;
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Reports "direct capture" when asked for devices. For a job it copies the
// data to <dir>/job-<id>.raw; with "?paper=out" in the device URI it first
// reports media-empty and waits (at most 30 s) until <dir>/paper exists.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture backend"'; exit 0; fi
dir="${DEVICE_URI#capture:}"
case "$dir" in
  *"?paper=out")
    dir="${dir%\?paper=out}"
    echo "STATE: +media-empty-error" >&2
    n=0
    while [ ! -e "$dir/paper" ] && [ $n -lt 150 ]; do sleep 0.2; n=$((n+1)); done
    echo "STATE: -media-empty-error" >&2;;
esac
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" && mv "$dir/job-$1.part" "$dir/job-$1.raw"
)";

struct CupsdProcess {
  fs::path dir;
  fs::path socket;
  pid_t pid = -1;
  std::string skipReason;
  const char* lpadmin = nullptr;

  void start() {
    const char* cupsd = findProgram({"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"});
    lpadmin = findProgram({"/usr/sbin/lpadmin", "/usr/local/sbin/lpadmin"});
    if (!cupsd || !lpadmin) {
      skipReason = "cupsd/lpadmin not installed (scripts/setup.sh installs cups)";
      return;
    }
    if (::geteuid() != 0) {
      skipReason = "a private cupsd needs root to run its backend";
      return;
    }
    char tmpl[] = "/tmp/vellor-cupsd-XXXXXX";
    dir = ::mkdtemp(tmpl);
    for (const char* sub : {"root", "req", "tmp", "cache", "state", "bin/backend", "out", "log", "home"})
      fs::create_directories(dir / sub);
    fs::create_symlink("/usr/lib/cups/daemon", dir / "bin/daemon");  // cups-exec
    writeFile(dir / "bin/backend/capture", kCaptureBackend);
    fs::permissions(dir / "bin/backend/capture", fs::perms::owner_all);  // 0700: runs as root
    socket = dir / "cups.sock";
    std::string d = dir.string();
    writeFile(dir / "root/cupsd.conf",
              "LogLevel debug\nListen " + socket.string() +
                  "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(dir / "root/cups-files.conf", "ServerRoot " + d + "/root\nRequestRoot " + d + "/req\nTempDir " + d +
                                                "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nServerBin " +
                                                d + "/bin\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                                                "/log/access_log\nPageLog " + d +
                                                "/log/page_log\nSandboxing Relaxed\n");
    std::string conf = (dir / "root/cupsd.conf").string();
    std::string files = (dir / "root/cups-files.conf").string();
    std::string log = (dir / "log/stdout").string();
    pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      FILE* f = std::freopen(log.c_str(), "w", stdout);
      (void)f;
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      ::execl(cupsd, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      ::_exit(127);
    }
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);  // no lpoptions of the user
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    for (int i = 0; i < 100; ++i) {
      if (fs::exists(socket) && run("/usr/bin/lpstat -h " + socket.string() + " -r >/dev/null 2>&1")) return;
      std::this_thread::sleep_for(100ms);
    }
    skipReason.clear();
    ADD_FAILURE() << "private cupsd did not come up; its log:\n"
                  << readFile(dir / "log/stdout") << readFile(dir / "log/error_log");
  }

  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
      if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
      }
      pid = -1;
    }
    if (!dir.empty()) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }

  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  std::string admin(const std::string& args) const {
    return std::string(lpadmin) + " -h " + socket.string() + " " + args + " 2>&1";
  }
  // A queue on the capture backend, made the default destination.
  void addDefaultQueue(const std::string& name, const std::string& uriSuffix = "") {
    ASSERT_TRUE(run(admin("-p " + name + " -E -v capture:" + (dir / "out").string() + uriSuffix)));
    ASSERT_TRUE(run(admin("-d " + name)));
  }
  std::string sbin(const char* program) const {
    return std::string("/usr/sbin/") + program + " -h " + socket.string() + " ";
  }
};

class PrivateCupsd : public ::testing::Test {
 protected:
  static CupsdProcess* server;
  static void SetUpTestSuite() {
    server = new CupsdProcess;
    server->start();
  }
  static void TearDownTestSuite() {
    server->stop();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->skipReason.empty()) GTEST_SKIP() << server->skipReason;
    if (server->pid <= 0) GTEST_FAIL() << "no private cupsd";
  }
  static fs::path out() { return server->dir / "out"; }

  // The jobs captured so far, by file name.
  static std::set<std::string> capturedNames() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out()))
      if (e.path().extension() == ".raw") names.insert(e.path().filename().string());
    return names;
  }
  // Waits until the capture backend has written a job not in `before`.
  static std::string nextCapturedJob(const std::set<std::string>& before) {
    for (int i = 0; i < 150; ++i) {
      for (const std::string& name : capturedNames())
        if (!before.count(name)) return readFile(out() / name);
      std::this_thread::sleep_for(100ms);
    }
    return "<no new job>";
  }
};
CupsdProcess* PrivateCupsd::server = nullptr;

std::string verdictMessage(const platform::PrinterPort& port) {
  std::string message = "earlier";
  prediction::printerVerdict(port, message);
  return message;
}

TEST_F(PrivateCupsd, AServiceThatCannotBeReachedIsNoAdapter) {
  std::string none = (server->dir / "nobody-listens.sock").string();
  cupsSetServer(none.c_str());
  platform::PrinterPort port = platform::readPrinterPort();
  cupsSetServer(server->socket.c_str());
  EXPECT_FALSE(port.adapterPresent);
  EXPECT_EQ(verdictMessage(port), "THERE IS NO PRINTER ADAPTER INSTALLED.");
}

TEST_F(PrivateCupsd, AServiceWithoutQueuesIsNoAdapterThenAnIdleQueueIsReady) {
  // Runs first in its own process: the fresh server has no queue yet.
  platform::PrinterPort before = platform::readPrinterPort();
  EXPECT_FALSE(before.adapterPresent);

  server->addDefaultQueue("lpt1");
  platform::PrinterPort port = platform::readPrinterPort();
  EXPECT_TRUE(port.adapterPresent);
  EXPECT_EQ(port.destination, "lpt1");
  EXPECT_EQ(port.status, platform::kPrinterReady);
  std::string message = "earlier";
  EXPECT_TRUE(prediction::printerVerdict(port, message));
}

TEST_F(PrivateCupsd, TheReportReachesTheQueueAsOneRawJobOnClose) {
  server->addDefaultQueue("lpt1");
  prediction::PrinterService service = prediction::systemPrinterService();
  platform::PrinterPort port = service.readPort();
  ASSERT_EQ(port.status, platform::kPrinterReady);

  platform::Pc pc{};
  prediction::OutputChannel ch =
      prediction::printerChannel([&](std::string_view bytes) { service.printJob(port.destination, bytes); });
  // Page break, PC graphics codes, CR LF and a TAB: every byte as written;
  // the control codes take no column, so the TAB pads from column 12.
  std::string first = std::string(prediction::kFormFeedBell) + "DL1ABC  \xb0\xc4\xd9";
  prediction::writeText(pc, ch, first);
  prediction::tabTo(pc, ch, 20);
  prediction::writeLine(pc, ch, "Page   1 ");
  prediction::writeLine(pc, ch, std::string(prediction::kFormFeedBell));
  std::set<std::string> before = capturedNames();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(capturedNames(), before) << "nothing is printed before the channel closes";
  prediction::closeChannel(ch);

  std::string expected = first + std::string(20 - 12, ' ') + "Page   1 \r\n\x0c\x07\r\n";
  EXPECT_EQ(nextCapturedJob(before), expected);
}

TEST_F(PrivateCupsd, AStoppedOrRefusingQueueIsNotSwitchedOn) {
  server->addDefaultQueue("stopped");
  ASSERT_TRUE(CupsdProcess::run(server->sbin("cupsdisable") + "stopped"));
  platform::PrinterPort port = platform::readPrinterPort();
  EXPECT_EQ(port.status, platform::kPrinterSwitchedOff);
  EXPECT_EQ(verdictMessage(port), "PRINTER IS NOT SWITCHED ON ! ");

  server->addDefaultQueue("refusing");
  ASSERT_TRUE(CupsdProcess::run(server->sbin("cupsreject") + "refusing"));
  port = platform::readPrinterPort();
  EXPECT_EQ(port.status, platform::kPrinterSwitchedOff);
  EXPECT_EQ(verdictMessage(port), "PRINTER IS NOT SWITCHED ON ! ");
}

TEST_F(PrivateCupsd, AQueueWhoseBackendReportsMediaEmptyHasNoPaper) {
  server->addDefaultQueue("nopaper", "?paper=out");
  fs::remove(out() / "paper");
  std::set<std::string> before = capturedNames();
  std::string job = (server->dir / "job.txt").string();
  writeFile(job, "waiting for paper\r\n");
  ASSERT_TRUE(
      CupsdProcess::run("/usr/bin/lp -h " + server->socket.string() + " -d nopaper -o raw " + job + " >/dev/null"));
  platform::PrinterPort port;
  for (int i = 0; i < 150; ++i) {
    port = platform::readPrinterPort();
    if (port.status == platform::kPrinterPaperEnd) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(port.status, platform::kPrinterPaperEnd);
  EXPECT_EQ(verdictMessage(port), "NO PAPER ! ");
  writeFile(out() / "paper", "");  // the backend goes on and ends
  EXPECT_EQ(nextCapturedJob(before), "waiting for paper\r\n");
}

TEST_F(PrivateCupsd, AJobTheServiceRefusesIsADeviceFault) {
  server->addDefaultQueue("refusejobs");
  ASSERT_TRUE(CupsdProcess::run(server->sbin("cupsreject") + "refusejobs"));
  try {
    platform::printRawJob("refusejobs", "x\r\n", "SATDATA");
    ADD_FAILURE() << "a refused job was taken as printed";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kDeviceFault);
  }
}

// The whole prediction path to the printer, as a user at the keyboard
// drives it, with the real print service behind it.
struct PrintedRequest {
  fs::path dir;
  std::unique_ptr<platform::HeadlessPc> h;
  std::unique_ptr<state::Vellor> v;
  PrintedRequest() {
    char tmpl[] = "/tmp/vellor-printed-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::copy_file(fs::path(SOURCE_DIR) / "sample/SATBODN.DAT", dir / "SATBODN.DAT");
    test_support::writeElementFile(dir, {test_support::lowOrbit()});
    h = std::make_unique<platform::HeadlessPc>(dir);
    v = std::make_unique<state::Vellor>(h->pc);
  }
  ~PrintedRequest() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string at(int row, int col, std::size_t n) const {
    return platform::rowText(h->pc.screen, row).substr(static_cast<std::size_t>(col - 1), n);
  }
};

// 15 April 1990 for a day at 1-minute steps: the golden low-orbit report.
constexpr const char* kLowOrbitDay = "1990\r4\r15\r0\r0\r24\r0\r1\r\r";

TEST_F(PrivateCupsd, TheDialogueNamesAStoppedQueueAndAPaperOutQueue) {
  struct Case {
    std::string queue, uriSuffix, disable, message;
  };
  const std::vector<Case> cases = {
      {"offline", "", "cupsdisable", "PRINTER IS NOT SWITCHED ON ! "},
      {"paperout", "?paper=out", "", "NO PAPER ! "},
  };
  for (const Case& c : cases) {
    server->addDefaultQueue(c.queue, c.uriSuffix);
    if (!c.disable.empty()) {
      ASSERT_TRUE(CupsdProcess::run(server->sbin(c.disable.c_str()) + c.queue));
    }
    if (!c.uriSuffix.empty()) {  // a job makes the backend report the empty tray
      fs::remove(out() / "paper");
      std::string job = (server->dir / "job.txt").string();
      writeFile(job, "x\r\n");
      ASSERT_TRUE(CupsdProcess::run("/usr/bin/lp -h " + server->socket.string() + " -d " + c.queue + " -o raw " + job +
                                    " >/dev/null"));
      for (int i = 0; i < 150 && platform::readPrinterPort().status != platform::kPrinterPaperEnd; ++i)
        std::this_thread::sleep_for(100ms);
    }
    PrintedRequest p;
    p.h->type(std::string(kLowOrbitDay) + "P");
    EXPECT_THROW(prediction::runPrediction(*p.v), platform::ScriptExhausted);
    EXPECT_EQ(p.at(12, 20, c.message.size()), c.message) << platform::screenDump(p.h->pc.screen);
    EXPECT_EQ(p.at(14, 20, 29), "CORRECT SITUATION AND REENTER");
  }
  writeFile(out() / "paper", "");
}

TEST_F(PrivateCupsd, AReportToAReadyQueueArrivesAsTheGoldenReportWithFormFeeds) {
  server->addDefaultQueue("ready");
  std::set<std::string> before = capturedNames();
  PrintedRequest p;
  p.h->type(std::string(kLowOrbitDay) + "P" + "1\r" + "\r" + "N");
  prediction::runPrediction(*p.v);

  std::string want = test_support::readFile(fs::path(SOURCE_DIR) / "tests/golden/prediction/low_orbit_day.TXT");
  const std::string fileBreak = "\r\n\n\n\n\n", printerBreak = "\r\n\x0c\x07";
  for (std::size_t at = want.find(fileBreak); at != std::string::npos; at = want.find(fileBreak, at))
    want.replace(at, fileBreak.size(), printerBreak);
  EXPECT_EQ(nextCapturedJob(before), want);
  EXPECT_EQ(p.at(19, 60, 19), "END OF CALCULATION!");
}

}  // namespace
