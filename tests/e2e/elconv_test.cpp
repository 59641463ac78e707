// SPDX-License-Identifier: GPL-3.0-or-later
// elconv as a process in fixture folders: standard output, exit status and
// the bytes of SATKEPN.DAT.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "support/elements.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/record_dump.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;
using FixtureDir = TempFolder;

const fs::path kSource = SOURCE_DIR;
const fs::path kFixtures = kSource / "tests/fixtures/bulletins";
const fs::path kGolden = kSource / "tests/golden/converter";
const std::string kBanner = "\nELCONV version 1.12  Linux port of the vellor project\n\n";
const std::string kHeader = "- Current NASA Prediction *** \r\n";

ProcessResult elconv(const FixtureDir& dir, const ProcessOptions& opt = {}) {
  return runProcess(ELCONV_PATH, dir.path, opt);
}

records::ElementRecord recordAt(const std::string& file, int n) {
  records::RecordBytes b{};
  std::memcpy(b.data(), file.data() + (n - 1) * records::kRecordBytes, records::kRecordBytes);
  return records::decodeRecord(b);
}

// n entries named SAT1, SAT2, ... with plain standard element lines.
std::string bulletinOf(int n) {
  std::string text = kHeader;
  for (int i = 1; i <= n; ++i) {
    text += "SAT" + std::to_string(i) + "\r\n";
    text += "1 19216U 88051B   91123.50000000  .00000000  00000-0  00000-0 0  9999\r\n";
    text += "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.09712345 12349\r\n";
  }
  return text;
}

std::string namesOf(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += ("SAT" + std::to_string(i) + "      ").substr(0, 10) + "\n";
  return out;
}

TEST(Elconv, EdgeCasesMatchTheGoldenFiles) {
  FixtureDir dir(kFixtures / "elconv-edge");
  ProcessResult r = elconv(dir);
  EXPECT_EQ(r.status, 0);
  std::string file = dir.read("SATKEPN.DAT");
  EXPECT_EQ(file.size(), 56u * 8);  // 7 entries and END: the final empty line is no entry
  EXPECT_EQ(goldenMismatch(kGolden / "edge.stdout", r.out), "");
  EXPECT_EQ(goldenMismatch(kGolden / "edge.SATKEPN.DAT.txt", dumpElementFile(file)), "");

  // The values that matter most, checked here as well as in the golden.
  records::ElementRecord oscar = recordAt(file, 1), tabbed = recordAt(file, 2), mir = recordAt(file, 3);
  EXPECT_EQ(oscar.name, "OSCAR_13  ");
  EXPECT_EQ(tabbed.name, "OSCAR_13  ");
  EXPECT_EQ(oscar.epochYear, 91.0f);
  EXPECT_EQ(oscar.epochDay, 123.5);
  EXPECT_EQ(tabbed.epochYear, 91.0f);
  EXPECT_EQ(tabbed.epochDay, 123.5);
  EXPECT_EQ(oscar.eccentricity, 0.0012345f);
  EXPECT_EQ(oscar.meanMotion, 2.09712345);
  EXPECT_EQ(oscar.epochOrbit, 1234.0f);
  EXPECT_EQ(mir.name, "MIR       ");
  EXPECT_EQ(mir.eccentricity, 0.7f);
  EXPECT_EQ(recordAt(file, 4).name, "METEOR_2- ");
  EXPECT_EQ(recordAt(file, 4).inclination, 82.5f);  // left-aligned in its columns
  EXPECT_EQ(recordAt(file, 5).name, "_NOAA_9   ");
  EXPECT_EQ(recordAt(file, 6).name, "AB CD     ");
  // The malformed entry keeps the entry before's values, the eccentricity
  // scaled once more.
  records::ElementRecord garbage = recordAt(file, 7), before = recordAt(file, 6);
  EXPECT_EQ(garbage.name, "GARBAGE   ");
  EXPECT_EQ(garbage.epochDay, before.epochDay);
  EXPECT_EQ(garbage.inclination, 12.3456f);
  EXPECT_EQ(garbage.raan, before.raan);
  EXPECT_EQ(garbage.eccentricity, static_cast<float>(static_cast<double>(before.eccentricity) * 1e-7));
  EXPECT_EQ(garbage.meanMotion, 0.0);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(recordAt(file, n).beaconFreq, 0.0f) << n;
  records::RecordBytes end = records::terminatorRecord();
  EXPECT_EQ(file.substr(7 * 56), std::string(end.begin(), end.end()));
}

struct CountCase {
  int satellites;
  std::string warning;
};

TEST(Elconv, CounterLineAndWarnings) {
  const CountCase cases[] = {
      {0, ""},
      {1, ""},
      {15, ""},
      {16, "\nWARNING VELLOR can not do real time prediction on more than 15 satellites.\n"},
      {20, "\nWARNING VELLOR can not do real time prediction on more than 15 satellites.\n"},
      {21, "\nWARNING VELLOR can not handle more than 20 satellites.\n"},
      {25, "\nWARNING VELLOR can not handle more than 20 satellites.\n"},
  };
  for (const auto& c : cases) {
    FixtureDir dir;
    dir.write("NASADATA.ORB", bulletinOf(c.satellites));
    ProcessResult r = elconv(dir);
    EXPECT_EQ(r.status, 0) << c.satellites;
    EXPECT_EQ(r.out, kBanner + namesOf(c.satellites) + "\n" + std::to_string(c.satellites) +
                         " satellites processed.\n" + c.warning)
        << c.satellites;
    EXPECT_EQ(dir.read("SATKEPN.DAT").size(), 56u * (c.satellites + 1)) << c.satellites;
  }
}

struct FailureCase {
  const char* name;
  std::optional<std::string> input;  // NASADATA.ORB, or none
  int status;
  std::string message;
};

TEST(Elconv, InputFailuresLeaveTheElementFileUntouched) {
  const FailureCase cases[] = {
      {"missing input", std::nullopt, 1, "Open of input file 'NASADATA.ORB' failed\n"},
      {"empty input", "", 2, "Invalid input file format\n"},
      {"full bulletin", "From: someone\r\n- Current NASA Prediction *** \r\n", 2, "Invalid input file format\n"},
      {"lower case header", "- current NASA Prediction *** \r\n", 2, "Invalid input file format\n"},
      {"ctrl-z first", "\x1A- Current NASA Prediction *** \r\n", 2, "Invalid input file format\n"},
  };
  for (const auto& c : cases) {
    FixtureDir dir;
    if (c.input) dir.write("NASADATA.ORB", *c.input);
    dir.write("SATKEPN.DAT", "old catalogue");
    ProcessResult r = elconv(dir);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, kBanner + c.message) << c.name;
    EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue") << c.name;
  }
}

TEST(Elconv, HeaderOnlyGivesTheEndRecordAlone) {
  for (const char* header :
       {"- Current NASA Prediction *** \r\n", "- Current NASA elements\n", "- Current NASA Prediction *** "}) {
    FixtureDir dir;
    dir.write("NASADATA.ORB", header);
    ProcessResult r = elconv(dir);
    EXPECT_EQ(r.status, 0) << header;
    EXPECT_EQ(r.out, kBanner + "\n0 satellites processed.\n") << header;
    records::RecordBytes end = records::terminatorRecord();
    EXPECT_EQ(dir.read("SATKEPN.DAT"), std::string(end.begin(), end.end())) << header;
  }
}

struct CutShortCase {
  const char* name;
  std::string tail;  // after one whole entry
  std::string report;
};

TEST(Elconv, EntryCutShortByTheEndOfTheFileIsNotConverted) {
  const std::string line1 = "1 19216U 88051B   91123.50000000  .00000000  00000-0  00000-0 0  9999\r\n";
  const CutShortCase cases[] = {
      {"final empty line", "\r\n", ""},
      {"final blank line without line end", "   ", ""},
      {"name alone", "LAST ONE\r\n", "LAST_ONE  \nElement lines missing: entry not converted\n"},
      {"name and element line 1", "LAST\r\n" + line1, "LAST      \nElement lines missing: entry not converted\n"},
  };
  for (const auto& c : cases) {
    FixtureDir dir;
    dir.write("NASADATA.ORB", bulletinOf(1) + c.tail);
    ProcessResult r = elconv(dir);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, kBanner + "SAT1      \n" + c.report + "\n1 satellites processed.\n") << c.name;
    EXPECT_EQ(dir.read("SATKEPN.DAT").size(), 112u) << c.name;
  }
}

TEST(Elconv, NamesAreLookedUpWhateverTheirCase) {
  FixtureDir dir;
  dir.write("nasadata.orb", bulletinOf(1));
  dir.write("satkepn.dat", "old");
  ProcessResult r = elconv(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"nasadata.orb", "satkepn.dat"}));
  EXPECT_EQ(dir.read("satkepn.dat").size(), 112u);
}

TEST(Elconv, OutputThatCannotBeCreatedIsStatus3) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(1));
  fs::create_directory(dir.path / "SATKEPN.DAT");
  ProcessResult r = elconv(dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, kBanner + "Open of output file 'SATKEPN.DAT' failed\n");
  EXPECT_TRUE(fs::is_directory(dir.path / "SATKEPN.DAT"));
}

// elconv run in `dir` by an ordinary user (nobody when the test runs as
// root, who may write any file); standard output through a pipe.
ProcessResult elconvAsOrdinaryUser(const FixtureDir& dir) {
  const test_support::ProgramCopy program(ELCONV_PATH);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(98);
    ::execl(program.path.c_str(), "elconv", static_cast<char*>(nullptr));
    ::_exit(97);
  }
  ::close(pipeFds[1]);
  ProcessResult r;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    r.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

TEST(Elconv, ReadOnlyElementFileIsStatus3AndKept) {
  FixtureDir dir;
  ::chmod(dir.path.c_str(), 0777);  // the folder itself would let a new file in
  dir.write("NASADATA.ORB", bulletinOf(1));
  dir.write("SATKEPN.DAT", "old catalogue");
  ::chmod((dir.path / "SATKEPN.DAT").c_str(), 0444);
  ProcessResult r = elconvAsOrdinaryUser(dir);
  if (r.status == 99) GTEST_SKIP() << "cannot change to an ordinary user here";
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, kBanner + "Open of output file 'SATKEPN.DAT' failed\n");
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"NASADATA.ORB", "SATKEPN.DAT"}));
}

struct FullDiskCase {
  int satellites;
  rlim_t limit;  // bytes a file may hold
  int status;
  std::string namesPrinted;
};

TEST(Elconv, FailedWriteKeepsTheOldElementFile) {
  const FullDiskCase cases[] = {
      {3, 56 * 2, 4, "SAT1      \nSAT2      \nSAT3      \n"},  // the third record does not fit
      {1, 30, 4, "SAT1      \n"},                              // the first record goes out in part
      {2, 56 * 2, 5, "SAT1      \nSAT2      \n"},              // the END record does not fit
  };
  for (const auto& c : cases) {
    FixtureDir dir;
    dir.write("NASADATA.ORB", bulletinOf(c.satellites));
    dir.write("SATKEPN.DAT", "old catalogue");
    ProcessOptions opt;
    opt.fileSizeLimit = c.limit;
    ProcessResult r = elconv(dir, opt);
    EXPECT_EQ(r.out, kBanner + c.namesPrinted + "Write to output file failed\n") << c.satellites;
    EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue") << c.satellites;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"NASADATA.ORB", "SATKEPN.DAT"})) << c.satellites;
    EXPECT_EQ(r.status, c.status) << c.satellites;
  }
}

// --- Faults found by probing bad input, full disks, kills and odd files:
// each case shows what the user sees instead.

// A data file that is not a regular file (a FIFO, a device, a link to a
// device) is refused at once, as a file that cannot be opened, and left as
// it is; nothing blocks and nothing is read into memory.
struct OddFileCase {
  const char* name;
  const char* file;    // NASADATA.ORB or SATKEPN.DAT
  const char* device;  // a link to it; nullptr: a FIFO
  int status;
  std::string message;
};

// The device a case links to. Run as root, a test whose mend regressed
// would replace the device itself, so root gets a node of the same device
// in a folder of the test's own instead of the one in /dev.
fs::path linkTargetFor(const char* device, const fs::path& nodes) {
  struct stat st {};
  if (::geteuid() != 0 || ::stat(device, &st) != 0) return device;
  fs::path node = nodes / fs::path(device).filename();
  if (!fs::exists(node) && ::mknod(node.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) return device;
  return node;
}

TEST(Elconv, DataFilesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  FixtureDir nodes;
  const OddFileCase cases[] = {
      {"bulletin is a FIFO", "NASADATA.ORB", nullptr, 1, "Open of input file 'NASADATA.ORB' failed\n"},
      {"bulletin links to /dev/zero", "NASADATA.ORB", "/dev/zero", 1, "Open of input file 'NASADATA.ORB' failed\n"},
      {"element file is a FIFO", "SATKEPN.DAT", nullptr, 3, "Open of output file 'SATKEPN.DAT' failed\n"},
      {"element file links to /dev/null", "SATKEPN.DAT", "/dev/null", 3, "Open of output file 'SATKEPN.DAT' failed\n"},
  };
  for (const auto& c : cases) {
    FixtureDir dir;
    if (std::string(c.file) != "NASADATA.ORB") dir.write("NASADATA.ORB", bulletinOf(1));
    fs::path odd = dir.path / c.file;
    if (c.device)
      fs::create_symlink(linkTargetFor(c.device, nodes.path), odd);
    else
      ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
    ProcessOptions opt;
    opt.timeout = std::chrono::seconds(10);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory needs far more address space
    opt.memoryLimit = rlim_t{1} << 30;
#endif
    ProcessResult r = elconv(dir, opt);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, kBanner + c.message) << c.name;
    fs::file_status st = fs::symlink_status(odd);
    EXPECT_EQ(st.type(), c.device ? fs::file_type::symlink : fs::file_type::fifo) << c.name;
    EXPECT_EQ(dir.names().size(), std::string(c.file) == "NASADATA.ORB" ? 1u : 2u) << c.name;
  }
}

TEST(Elconv, FullFileSizeLimitGivesStatus4NotASignal) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(3));
  dir.write("SATKEPN.DAT", "old catalogue");
  ProcessOptions opt;
  opt.fileSizeLimit = 56 * 2;
  opt.fileSizeSignalIgnored = false;  // as under a plain `ulimit -f`
  ProcessResult r = elconv(dir, opt);
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.out.ends_with("Write to output file failed\n")) << r.out;
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"NASADATA.ORB", "SATKEPN.DAT"}));
}

// The write buffer hides nothing: a failure anywhere among many records is
// still status 4, and only a failure at the END record is status 5.
TEST(Elconv, BufferedWritesKeepTheStatusOfTheRecordThatFailed) {
  struct Case {
    int satellites;
    rlim_t limit;
    int status;
  };
  for (const Case& c : {Case{2000, 56 * 100 + 10, 4}, Case{2000, 56 * 1999, 4}, Case{2000, 56 * 2000, 5},
                        Case{2000, 56 * 2000 + 55, 5}}) {
    FixtureDir dir;
    dir.write("NASADATA.ORB", bulletinOf(c.satellites));
    dir.write("SATKEPN.DAT", "old catalogue");
    ProcessOptions opt;
    opt.fileSizeLimit = c.limit;
    ProcessResult r = elconv(dir, opt);
    EXPECT_EQ(r.status, c.status) << c.limit;
    EXPECT_TRUE(r.out.ends_with("Write to output file failed\n")) << c.limit;
    EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue") << c.limit;
    EXPECT_EQ(dir.names().size(), 2u) << c.limit;
  }
}

// A pid that no process has: the highest one the system hands out, plus one.
pid_t deadPid() {
  std::string max = readFile("/proc/sys/kernel/pid_max");
  long limit = max.empty() ? 4194304 : std::stol(max);
  return static_cast<pid_t>(limit + 1);
}

TEST(Elconv, TemporariesOfKilledRunsAreRemovedByTheNextRun) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(1));
  const std::string dead = std::to_string(deadPid()), alive = std::to_string(::getpid());
  const std::string staleElements = ".SATKEPN.DAT." + dead + ".a1B2c3";
  const std::string staleBulletin = ".NASADATA.ORB." + dead + ".zZ9y8X";
  const std::string running = ".SATKEPN.DAT." + alive + ".q1w2e3";  // its writer still runs
  const std::string notOurs = ".SATKEPN.DAT.notes";
  for (const std::string& n : {staleElements, staleBulletin, running, notOurs}) dir.write(n, "half written");
  ProcessResult r = elconv(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{running, notOurs, "NASADATA.ORB", "SATKEPN.DAT"}));
}

// elconv killed at random moments never leaves its temporary behind for
// longer than until the next run.
TEST(Elconv, KilledRunLeavesNothingAfterTheNextRun) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(20000));
  for (int i = 0; i < 5; ++i) {
    ProcessOptions opt;
    opt.timeout = std::chrono::milliseconds(5 + 7 * i);
    elconv(dir, opt);
  }
  ProcessResult r = elconv(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"NASADATA.ORB", "SATKEPN.DAT"}));
}

TEST(Elconv, FailedWriteToStandardOutputIsItsStatus) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(1));
  ProcessOptions opt;
  opt.standardOutput = "/dev/full";
  ProcessResult r = elconv(dir, opt);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(dir.read("SATKEPN.DAT").size(), 112u);  // the conversion itself was done
}

// The element file's lock, as catalogue maintenance in vellor holds it
// while it writes a record: elconv waits a few seconds for it, then gives
// up with status 3 and the old file kept.
TEST(Elconv, ElementFileInUseIsStatus3AfterAShortWait) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(1));
  dir.write("SATKEPN.DAT", "old catalogue");
  int lock = ::open((dir.path / "SATKEPN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  ProcessOptions opt;
  opt.timeout = std::chrono::seconds(20);
  ProcessResult r = elconv(dir, opt);
  ::close(lock);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, kBanner + "SATKEPN.DAT is in use by another program\nOpen of output file 'SATKEPN.DAT' failed\n");
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "old catalogue");
}

TEST(Elconv, ElementFileGivenBackInTimeIsConverted) {
  FixtureDir dir;
  dir.write("NASADATA.ORB", bulletinOf(1));
  int lock = ::open((dir.path / "SATKEPN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  std::thread giveBack([lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(lock);
  });
  ProcessResult r = elconv(dir);
  giveBack.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("SATKEPN.DAT").size(), 112u);
}

TEST(Elconv, HelpAndVersionPrintAndChangeNoFile) {
  for (const char* arg : {"--help", "--version"}) {
    FixtureDir dir(kSource / "sample");
    std::map<std::string, std::string> before;
    for (const std::string& n : dir.names()) before[n] = dir.read(n);
    ProcessOptions opt;
    opt.args = {arg};
    ProcessResult r = elconv(dir, opt);
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_EQ(r.out.rfind(std::string(arg) == "--help" ? "Usage: elconv" : "elconv ", 0), 0u) << r.out;
    std::map<std::string, std::string> after;
    for (const std::string& n : dir.names()) after[n] = dir.read(n);
    EXPECT_EQ(after, before) << arg;
  }
}

// On DOS every update set the beacon frequencies to 0; here a satellite
// already in SATKEPN.DAT keeps the one typed in catalogue maintenance.
TEST(Elconv, BeaconFrequenciesTypedBeforeAnUpdateSurviveIt) {
  FixtureDir dir;
  std::string old;
  for (const records::ElementRecord& r : {test_support::elementSet("SAT2", 90, 1, 1, 1, 0.1f, 1, 1, 1, 1, 435.25f),
                                          test_support::elementSet("GONE", 90, 1, 1, 1, 0.1f, 1, 1, 1, 1, 145.8f)})
    old += text(records::encodeRecord(r));
  old += text(records::terminatorRecord());
  old +=
      text(records::encodeRecord(test_support::elementSet("SAT1", 90, 1, 1, 1, 0.1f, 1, 1, 1, 1, 1.0f)));  // after END
  dir.write("SATKEPN.DAT", old);
  dir.write("NASADATA.ORB", bulletinOf(3));
  ProcessResult r = elconv(dir);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string file = dir.read("SATKEPN.DAT");
  EXPECT_EQ(recordAt(file, 1).beaconFreq, 0.0f);  // behind the END record: not in the catalogue
  EXPECT_EQ(recordAt(file, 2).beaconFreq, 435.25f);
  EXPECT_EQ(recordAt(file, 3).beaconFreq, 0.0f);       // new to the catalogue
  EXPECT_EQ(recordAt(file, 2).inclination, 57.1234f);  // the elements are the bulletin's
}

}  // namespace
