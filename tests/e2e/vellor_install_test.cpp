// SPDX-License-Identifier: GPL-3.0-or-later
// Installed as a user installs it: vellor --init from the build tree (a
// table of cases), from `cmake --install` into a temporary prefix, and from
// the Debian package unpacked with dpkg -x and checked by lintian; the
// manual pages through mandoc's checker and man.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "records/station.h"
#include "support/elements.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessOptions;
using test_support::runProcess;
using test_support::TempFolder;

const fs::path kSample = fs::path(SOURCE_DIR) / "sample";

ProcessOptions withArgs(std::vector<std::string> args) {
  ProcessOptions opt;
  opt.args = std::move(args);
  opt.mergeStderr = true;
  return opt;
}

// man with lines long enough that no paragraph is broken or hyphenated.
ProcessOptions manWithArgs(std::vector<std::string> args) {
  ProcessOptions opt = withArgs(std::move(args));
  opt.env["MANWIDTH"] = "1000";
  return opt;
}

// Every file a data folder made from the sample holds, sorted.
const std::vector<std::string> kDataFolder{"NASADATA.ORB", "NASADATA.SAV",   "SATBODN.DAT",  "SATKEPN.DAT",
                                           "SATMAP.DAT",   "getbul.sources", "satnames.ORB", "transmitters.json"};

// The folder --init made holds the sample's bulletin converted exactly as
// bulsel and elconv convert it by hand (the sample's own SATKEPN.DAT).
void expectSampleFolder(const TempFolder& dir, const std::string& folder) {
  const fs::path made = dir.path / folder;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(made)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, kDataFolder);
  EXPECT_EQ(test_support::readFile(made / "SATKEPN.DAT"), test_support::readFile(kSample / "SATKEPN.DAT"));
  EXPECT_EQ(test_support::readFile(made / "NASADATA.SAV"), test_support::readFile(kSample / "NASADATA.ORB"));
  EXPECT_EQ(test_support::readFile(made / "SATMAP.DAT"), test_support::readFile(kSample / "SATMAP.DAT"));
}

// SATBODN.DAT of a station.
std::string stationRecord(const std::string& callSign, const std::string& location, double height_m,
                          float westLongitude, float latitude) {
  return test_support::text(
      records::encodeStation(test_support::groundStation(callSign, location, height_m, westLongitude, latitude)));
}

struct InitCase {
  const char* what;
  std::vector<std::string> args;    // after vellor --init
  std::vector<std::string> before;  // files in the folder beforehand (empty)
  int status;
  const char* says;  // found in the output
  bool made;         // the whole data folder is there afterwards
};

const InitCase kInitCases[] = {
    {"fresh folder, the sample's station", {"sat"}, {}, 0, "cd sat\n", true},
    {"folder made with its parents", {"a/b/sat"}, {}, 0, "Made the data folder a/b/sat:", true},
    {"a station of one's own",
     {"sat", "--station", "51.5,-0.1278,35,G0ABC,London"},
     {},
     0,
     "the station: G0ABC London, 51.50 N 0.13 W, 35 m",
     true},
    {"a station west longitude 0-360 given as east",
     {"sat", "--station", "-33.9,151.2,40,VK2XY"},
     {},
     0,
     "VK2XY, 33.90 S 151.20 E, 40 m",
     true},
    {"an element file already there, other case",
     {"sat"},
     {"sat/satkepn.dat"},
     1,
     "sat holds satkepn.dat already; nothing was written",
     false},
    {"two files already there",
     {"sat"},
     {"sat/SATMAP.DAT", "sat/getbul.sources"},
     1,
     "SATMAP.DAT, getbul.sources already; nothing was written",
     false},
    {"a station by its Maidenhead locator",
     {"sat", "--station", "FN31pr,30,W1AW,Newington"},
     {},
     0,
     "the station: W1AW Newington, 41.73 N 72.71 W, 30 m",
     true},
    {"a station with hemisphere letters",
     {"sat", "--station", "33.9S,151.2E,40"},
     {},
     0,
     "33.90 S 151.20 E, 40 m",
     true},
    {"latitude out of range", {"sat", "--station", "91,11.5,520"}, {}, 2, "latitude 91 N: must be -90 to 90", false},
    {"a locator that is none", {"sat", "--station", "FZ31,30"}, {}, 2, "locator \"FZ31\": no Maidenhead", false},
    {"station without height", {"sat", "--station", "48.1,11.5"}, {}, 2, "needs at least latitude", false},
    {"a file where the folder should be", {"sat"}, {"sat"}, 1, "it exists and is not a folder", false},
};

TEST(VellorInit, TableOfCases) {
  for (const InitCase& c : kInitCases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    for (const std::string& f : c.before) {
      fs::create_directories((dir.path / f).parent_path());
      dir.write(f, "kept\n");
    }
    std::vector<std::string> args{"--init"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runProcess(VELLOR_PATH, dir.path, withArgs(args));
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (c.made) {
      expectSampleFolder(dir, c.args[0]);
    } else {
      // Nothing written: the folder holds just what was there.
      std::vector<std::string> after;
      for (const auto& e : fs::recursive_directory_iterator(dir.path))
        if (!e.is_directory()) after.push_back(fs::relative(e.path(), dir.path).string());
      std::sort(after.begin(), after.end());
      std::vector<std::string> before = c.before;
      std::sort(before.begin(), before.end());
      EXPECT_EQ(after, before);
      for (const std::string& f : c.before) EXPECT_EQ(dir.read(f), "kept\n");
    }
  }
}

TEST(VellorInit, StationIsStoredAsTheRecordKeepsIt) {
  TempFolder dir;
  auto r = runProcess(VELLOR_PATH, dir.path, withArgs({"--init", "sat", "--station", "51.5,-0.1278,35,G0ABC,London"}));
  ASSERT_EQ(r.status, 0) << r.out;
  // West longitude 0-360: 0.1278 degrees west is 0.1278.
  EXPECT_EQ(test_support::readFile(dir.path / "sat" / "SATBODN.DAT"),
            stationRecord("G0ABC     ", "London              ", 35, 0.1278f, 51.5f));
  auto east = runProcess(VELLOR_PATH, dir.path, withArgs({"--init", "vk", "--station", "-33.9,151.2,40,VK2XY"}));
  ASSERT_EQ(east.status, 0) << east.out;
  // 151.2 degrees east is 208.8 west; the location all blanks.
  EXPECT_EQ(test_support::readFile(dir.path / "vk" / "SATBODN.DAT"),
            stationRecord("VK2XY     ", std::string(20, ' '), 40, static_cast<float>(360.0 - 151.2), -33.9f));
  auto sample = runProcess(VELLOR_PATH, dir.path, withArgs({"--init", "other"}));
  ASSERT_EQ(sample.status, 0) << sample.out;
  EXPECT_EQ(test_support::readFile(dir.path / "other" / "SATBODN.DAT"),
            test_support::readFile(kSample / "SATBODN.DAT"));
}

TEST(VellorInit, WithoutTheSampleBesideItNothingIsWritten) {
  // A vellor copied alone: no ../share/vellor/sample beside it.
  TempFolder dir;
  fs::create_directories(dir.path / "bin");
  fs::copy_file(VELLOR_PATH, dir.path / "bin" / "vellor");
  auto r = runProcess(dir.path / "bin" / "vellor", dir.path, withArgs({"--init", "sat"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no sample data found"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir.path / "sat"));
}

TEST(VellorInit, TheFolderMadeGivesTheSamplesPasses) {
  TempFolder dir;
  ASSERT_EQ(runProcess(VELLOR_PATH, dir.path, withArgs({"--init", "sat"})).status, 0);
  TempFolder sample(kSample);
  const ProcessOptions passes = withArgs({"passes", "--start", "2018-01-21T00:00Z", "--hours", "6"});
  auto r = runProcess(VELLOR_PATH, dir.path / "sat", passes);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ISS (ZARYA)          2018-01-21 00:4"), std::string::npos) << r.out;  // the full name
  EXPECT_EQ(r.out, runProcess(VELLOR_PATH, sample.path, passes).out);
}

// "cd ~/satellites && vellor": the interactive program starts on the new
// folder, its start-up checks find every file, and Esc ends it with status 0.
TEST(VellorInit, TheFolderMadeStartsTheInteractiveProgram) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempFolder dir;
  ASSERT_EQ(runProcess(VELLOR_PATH, dir.path, withArgs({"--init", "satellites"})).status, 0);
  test_support::TerminalOptions options;
  options.folder = dir.path / "satellites";
  test_support::TmuxSession term("'" + std::string(VELLOR_PATH) + "'; echo EXIT=$? > ../exit.txt; sleep 60", options);
  ASSERT_TRUE(term.waitForText("SELECT    <P,R,U,G,Esc>-->")) << term.screen();
  term.press("Escape");
  EXPECT_EQ(term.waitForFile(dir.path / "exit.txt"), "EXIT=0\n");
}

bool onCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

const char* const kPrograms[] = {"vellor", "elconv", "bulsel", "getbul"};

// Every relative link of the Markdown files under the doc folder that
// points at no file there ("README.md: docs/images/x.png").
std::vector<std::string> brokenLinks(const fs::path& docDir) {
  static const std::regex link(R"re(\]\(([^)#\s]+)(#[^)]*)?\))re");
  std::vector<std::string> broken;
  for (const auto& e : fs::recursive_directory_iterator(docDir)) {
    if (e.path().extension() != ".md") continue;
    const std::string text = test_support::readFile(e.path());
    for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
      const std::string target = (*m)[1].str();
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      if (!fs::exists(e.path().parent_path() / target))
        broken.push_back(fs::relative(e.path(), docDir).string() + ": " + target);
    }
  }
  return broken;
}

// The installed Markdown files that give commands or paths of the source
// tree (build/, scripts/) without saying that they are the source tree's.
std::vector<std::string> sourceTreeWithoutSaying(const fs::path& docDir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(docDir)) {
    if (e.path().extension() != ".md") continue;
    const std::string text = test_support::readFile(e.path());
    const bool namesTheTree = text.find("build/") != std::string::npos || text.find("scripts/") != std::string::npos;
    if (namesTheTree && text.find("source tree") == std::string::npos)
      found.push_back(fs::relative(e.path(), docDir).string());
  }
  return found;
}

// Every program of an installed tree says the one version of the build and
// its licence; the docs are there with their pictures, the copyright file,
// the changelog and the gzipped manual pages.
void expectInstalledFiles(const fs::path& prefix) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    auto version = runProcess(prefix / "bin" / program, prefix, withArgs({"--version"}));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(std::string(program) + " " + VELLOR_VERSION + "\n", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("License GPL-3.0-or-later"), std::string::npos) << version.out;
    EXPECT_TRUE(fs::exists(prefix / "share/man/man1" / (std::string(program) + ".1.gz")));
  }
  const fs::path doc = prefix / "share/doc/vellor";
  for (const char* file : {"README.md", "copyright", "changelog.gz", "docs/fidelity.md", "docs/images"})
    EXPECT_TRUE(fs::exists(doc / file)) << file;
  EXPECT_EQ(brokenLinks(doc), std::vector<std::string>{});
  EXPECT_EQ(sourceTreeWithoutSaying(doc), std::vector<std::string>{});
  EXPECT_EQ(test_support::readFile(doc / "copyright")
                .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
}

// vellor --version and --init of an installed tree, wherever it lies.
void expectInstalledVellorWorks(const fs::path& prefix) {
  const fs::path vellor = prefix / "bin" / "vellor";
  expectInstalledFiles(prefix);
  TempFolder home;
  auto init = runProcess(vellor, home.path, withArgs({"--init", "satellites"}));
  EXPECT_EQ(init.status, 0) << init.out;
  expectSampleFolder(home, "satellites");
}

TEST(Install, InstalledTreeWorksWithoutTheBuildTree) {
  TempFolder prefix;
  auto r =
      runProcess(CMAKE_COMMAND, prefix.path, withArgs({"--install", BINARY_DIR, "--prefix", prefix.path.string()}));
  ASSERT_EQ(r.status, 0) << r.out;
  expectInstalledVellorWorks(prefix.path);
}

// cpack's Debian package of the build, made in `out`; its path in `deb`.
void makeDebianPackage(const TempFolder& out, fs::path& deb) {
  auto r = runProcess(
      CPACK_COMMAND, out.path,
      withArgs({"-G", "DEB", "--config", std::string(BINARY_DIR) + "/CPackConfig.cmake", "-B", out.path.string()}));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const auto& e : fs::directory_iterator(out.path))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << r.out;
}

TEST(Install, DebianPackageUnpackedAnywhereWorks) {
  TempFolder out;
  fs::path deb;
  ASSERT_NO_FATAL_FAILURE(makeDebianPackage(out, deb));
  auto depends = runProcess("/usr/bin/dpkg-deb", out.path, withArgs({"-f", deb.string(), "Depends"}));
  EXPECT_EQ(depends.status, 0);
  // Computed from the shared libraries, plus the fonts' package.
  for (const char* package : {"console-data", "libc6", "libcurl4", "libncursesw6", "libsdl2"})
    EXPECT_NE(depends.out.find(package), std::string::npos) << depends.out;
  const fs::path root = out.path / "root";
  auto unpack = runProcess("/usr/bin/dpkg", out.path, withArgs({"-x", deb.string(), root.string()}));
  ASSERT_EQ(unpack.status, 0) << unpack.out;
  expectInstalledVellorWorks(root / "usr");
  // man finds the installed pages as it finds them under /usr/share/man.
  auto page = runProcess("/usr/bin/man", out.path, manWithArgs({"-M", (root / "usr/share/man").string(), "vellor"}));
  EXPECT_EQ(page.status, 0) << page.out;
  EXPECT_NE(page.out.find("GPL-3.0-or-later"), std::string::npos) << page.out;
}

// dpkg -c lists the copyright file and the gzipped pages; lintian, as
// Debian checks a package, finds no error and no warning.
TEST(Install, DebianPackagePassesLintian) {
  if (!fs::exists("/usr/bin/lintian")) {
    if (onCi()) FAIL() << "lintian is not installed";
    GTEST_SKIP() << "lintian is not installed";
  }
  TempFolder out;
  fs::path deb;
  ASSERT_NO_FATAL_FAILURE(makeDebianPackage(out, deb));
  auto contents = runProcess("/usr/bin/dpkg", out.path, withArgs({"-c", deb.string()}));
  ASSERT_EQ(contents.status, 0);
  for (const char* file : {"./usr/share/doc/vellor/copyright", "./usr/share/doc/vellor/changelog.gz",
                           "./usr/share/man/man1/vellor.1.gz", "./usr/share/man/man1/getbul.1.gz"})
    EXPECT_NE(contents.out.find(file), std::string::npos) << file << "\n" << contents.out;
  ProcessOptions opt = withArgs({"--tag-display-limit", "0", deb.string()});
  opt.mergeStderr = false;
  auto lint = runProcess("/usr/bin/lintian", out.path, opt);
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_EQ(lint.out, "") << "lintian's errors and warnings";
}

TEST(ManualPages, PassMandocsChecks) {
  for (const char* page : {"vellor.1", "elconv.1", "bulsel.1", "getbul.1"}) {
    SCOPED_TRACE(page);
    const fs::path path = fs::path(BINARY_DIR) / "man" / page;
    ASSERT_TRUE(fs::exists(path));
    auto lint = runProcess("/usr/bin/mandoc", BINARY_DIR, withArgs({"-T", "lint", "-W", "warning", path.string()}));
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
  }
}

// The page read with man -l, as from the build tree, names the licence.
TEST(ManualPages, NameTheLicence) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const fs::path path = fs::path(BINARY_DIR) / "man" / (std::string(program) + ".1.gz");
    auto page = runProcess("/usr/bin/man", BINARY_DIR, manWithArgs({"-l", path.string()}));
    EXPECT_EQ(page.status, 0) << page.out;
    EXPECT_NE(page.out.find("License GPL-3.0-or-later"), std::string::npos) << page.out;
  }
}

}  // namespace
