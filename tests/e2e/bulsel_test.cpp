// SPDX-License-Identifier: GPL-3.0-or-later
// bulsel as a process in fixture folders, beside the real elconv: standard
// output, exit status, NASADATA.ORB, NASADATA.SAV and SATKEPN.DAT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "support/process.h"
#include "support/temp_folder.h"
#include "support/record_dump.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;
using FixtureDir = TempFolder;

const fs::path kSource = SOURCE_DIR;
const fs::path kFixtures = kSource / "tests/fixtures/bulletins";
const fs::path kGolden = kSource / "tests/golden/preparer";
const std::string kBanner = "BULSEL (V1.12) Linux port of the vellor project\n";
const std::string kPrepared = "- Current NASA Prediction *** \r\n";
const std::string kSystemPath = "/usr/bin:/bin";

// bulsel and elconv copied into one folder, as a user installs them.
struct Installed {
  FixtureDir bin;
  explicit Installed(bool withElconv = true) {
    fs::copy_file(BULSEL_PATH, bin.path / "bulsel");
    if (withElconv) fs::copy_file(ELCONV_PATH, bin.path / "elconv");
  }
  ProcessResult run(const FixtureDir& dir, std::vector<std::string> args = {}, std::string path = kSystemPath) const {
    ProcessOptions opt;
    opt.args = std::move(args);
    opt.env["PATH"] = std::move(path);
    return runProcess(bin.path / "bulsel", dir.path, opt);
  }
};

std::string goldenDiffs(const std::string& name, const FixtureDir& dir, const ProcessResult& r) {
  std::string diffs = goldenMismatch(kGolden / (name + ".stdout"), r.out);
  diffs += goldenMismatch(kGolden / (name + ".NASADATA.ORB"), dir.read("NASADATA.ORB"));
  if (dir.has("SATKEPN.DAT"))
    diffs += goldenMismatch(kGolden / (name + ".SATKEPN.DAT.txt"), dumpElementFile(dir.read("SATKEPN.DAT")));
  return diffs;
}

TEST(Bulsel, FirstRunSavesTheBulletinAndSelects) {
  Installed bulsel;
  FixtureDir dir(kFixtures / "bulsel-edge");
  const std::string received = dir.read("NASADATA.ORB");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("NASADATA.SAV"), received);
  EXPECT_EQ(goldenDiffs("edge-first", dir, r), "");

  std::string orb = dir.read("NASADATA.ORB");
  EXPECT_TRUE(orb.starts_with(kPrepared));
  EXPECT_NE(orb.find("\r\nMET-17\r\n1 18312U"), std::string::npos);  // replacement name line
  EXPECT_NE(orb.find("\r\nNOAA 9     \r\n"), std::string::npos);     // TAB became a blank
  EXPECT_EQ(orb.find("RS-10      \r\n"), std::string::npos);         // RS-10 is not RS-10/11
  EXPECT_EQ(orb.find("91100.00000000"), std::string::npos);          // nothing from before the sync line
  EXPECT_NE(r.out.find("Did NOT find [RS-10      ] \nDid NOT find [rs-10      ] \nDid NOT find [NOT THERE  ] \n"),
            std::string::npos);
}

TEST(Bulsel, SecondRunSelectsAgainFromTheSavedBulletin) {
  Installed bulsel;
  FixtureDir dir(kFixtures / "bulsel-edge");
  ASSERT_EQ(bulsel.run(dir).status, 0);
  const std::string saved = dir.read("NASADATA.SAV");
  dir.write("satnames.ORB", "\"MIR\" \"MIR-2\"\r\n\"OSCAR 13\"\r\n");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("NASADATA.SAV"), saved);
  EXPECT_TRUE(r.out.starts_with(kBanner + "Using NASADATA.SAV as input \n"));
  EXPECT_EQ(goldenDiffs("edge-second", dir, r), "");
}

// Each real bulletin is prepared and converted; every record must hold
// the values standing in the columns of its element lines.
void expectRecordsMatchTheElementLines(const std::string& orb, const std::string& file) {
  std::istringstream in(orb);
  std::string line, l1, l2;
  std::getline(in, line);  // header
  int n = 0;
  while (std::getline(in, line) && std::getline(in, l1) && std::getline(in, l2)) {
    records::RecordBytes b{};
    ASSERT_LE(static_cast<std::size_t>(n + 1) * 56, file.size());
    std::memcpy(b.data(), file.data() + n * 56, 56);
    records::ElementRecord r = records::decodeRecord(b);
    ++n;
    EXPECT_EQ(r.epochYear, std::stof(l1.substr(18, 2))) << l1;
    EXPECT_EQ(r.epochDay, std::stod(l1.substr(20, 12))) << l1;
    EXPECT_EQ(r.inclination, std::stof(l2.substr(8, 8))) << l2;
    EXPECT_EQ(r.raan, std::stof(l2.substr(17, 8))) << l2;
    EXPECT_EQ(r.eccentricity, static_cast<float>(std::stof(l2.substr(26, 7)) * 1e-7)) << l2;
    EXPECT_EQ(r.argPerigee, std::stof(l2.substr(34, 8))) << l2;
    EXPECT_EQ(r.meanAnomaly, std::stof(l2.substr(43, 8))) << l2;
    EXPECT_EQ(r.meanMotion, std::stod(l2.substr(52, 11))) << l2;
    EXPECT_EQ(r.epochOrbit, std::stof(l2.substr(63, 5))) << l2;
  }
  EXPECT_GT(n, 0);
  EXPECT_EQ(file.size(), static_cast<std::size_t>(n + 1) * 56);
}

struct RealCase {
  const char* golden;
  const char* bulletin;
  std::string names;
  int satellites;
};

TEST(Bulsel, RealBulletinsArePreparedAndConverted) {
  const RealCase cases[] = {
      {"real-2018", "real-2018.orb",
       "\"ISS (ZARYA)\" \"ISS\"\r\n\"NOAA 15\"\r\n\"NOAA 18\"\r\n\"NOAA 19\"\r\n\"METEOR-M 2\"\r\n"
       "\"JAS-2 (FO-29)\" \"FO-29\"\r\n\"SAUDISAT 1C (SO-50)\" \"SO-50\"\r\n\"METOP-B\"\r\n",
       8},
      {"real-sgp4ver", "real-sgp4ver.orb",
       "\"MOLNIYA 2-14\"\r\n\"MOLNIYA 1-36\"\r\n\"DELTA 1 DEB\"\r\n\"SMS 1 AKM\"\r\n\"EUTELSAT 1-F1 (ECS1)\" \"ECS1\"\r\n"
       "\"OBJECT 11801\"\r\n",
       6},
  };
  for (const auto& c : cases) {
    Installed bulsel;
    FixtureDir dir;
    fs::copy_file(kFixtures / c.bulletin, dir.path / "NASADATA.ORB");
    dir.write("satnames.ORB", c.names);
    ProcessResult r = bulsel.run(dir);
    EXPECT_EQ(r.status, 0) << c.golden;
    EXPECT_NE(r.out.find("\n" + std::to_string(c.satellites) + " satellites processed.\n"), std::string::npos)
        << c.golden << r.out;
    EXPECT_EQ(r.out.find("Did NOT find"), std::string::npos) << c.golden;
    EXPECT_EQ(goldenDiffs(c.golden, dir, r), "") << c.golden;
    expectRecordsMatchTheElementLines(dir.read("NASADATA.ORB"), dir.read("SATKEPN.DAT"));
  }
}

TEST(Bulsel, SampleFolderMakesTheCommittedElementFile) {
  Installed bulsel;
  FixtureDir dir;
  for (const char* f : {"NASADATA.ORB", "satnames.ORB"}) fs::copy_file(kSource / "sample" / f, dir.path / f);
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("SATKEPN.DAT"), readFile(kSource / "sample/SATKEPN.DAT"));
  EXPECT_EQ(r.out.find("Did NOT find"), std::string::npos);
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos);
}

// The name lines of a prepared bulletin: the header, then three lines an entry.
std::vector<std::string> preparedNames(const std::string& orb) {
  std::vector<std::string> lines;
  std::istringstream in(orb);
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  std::vector<std::string> names;
  for (std::size_t k = 1; k < lines.size(); k += 3) names.push_back(lines[k]);
  std::sort(names.begin(), names.end());
  return names;
}

// The sample's name list names its satellites by catalogue number: the same
// nine, under the same replacement names, from the 2018 bulletin and from a
// bulletin of today's CelesTrak sets, where some are renamed ("RADFXSAT
// (FOX-1B)") or go by their short names only ("SO-50").
TEST(Bulsel, CatalogueNumbersSelectTheSameSatellitesFromOldAndTodaysBulletins) {
  const std::string todays =
      "- Current Two-Line Element Sets -\r\n" + readFile(kSource / "tests/fixtures/today/amateur.tle");
  const std::vector<std::string> wanted = {"AO-73",   "AO-91",   "FO-29",   "ISS",  "METEOR-M2",
                                           "NOAA 15", "NOAA 18", "NOAA 19", "SO-50"};
  for (const std::string& bulletin : {readFile(kSource / "sample/NASADATA.ORB"), todays}) {
    Installed bulsel;
    FixtureDir dir;
    dir.write("NASADATA.ORB", bulletin);
    fs::copy_file(kSource / "sample/satnames.ORB", dir.path / "satnames.ORB");
    ProcessResult r = bulsel.run(dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Did NOT find"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Found [#43017     ] \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n9 satellites processed.\n"), std::string::npos) << r.out;
    EXPECT_EQ(preparedNames(dir.read("NASADATA.ORB")), wanted);
  }
}

const std::string kFullBulletin =
    "free text\r\n- Current Two-Line Element Sets #1 -\r\nMIR\r\n"
    "1 16609U 86017A   91122.00000000  .00000000  00000-0  00000-0 0  9999\r\n"
    "2 16609  51.6000  10.0000 0001000   0.0000 359.9999 15.50000000300019\r\n";

struct FailureCase {
  const char* name;
  std::optional<std::string> orb, sav, names;  // file contents, none when missing
  std::string out;                             // after the banner
  std::optional<std::string> orbAfter, savAfter;
};

TEST(Bulsel, FailuresEndWithStatus1AndLoseNothing) {
  const std::string prepared = kPrepared + "MIR\r\n";
  const std::string names = "\"MIR\"\r\n";
  std::string manyNames;
  for (int i = 0; i < 101; ++i) manyNames += "\"SAT" + std::to_string(i) + "\"\r\n";
  const FailureCase cases[] = {
      {"no NASADATA.ORB", std::nullopt, kFullBulletin, names, "Can't open  'NASADATA.ORB' \n", std::nullopt,
       kFullBulletin},
      {"prepared, no NASADATA.SAV", prepared, std::nullopt, names,
       "Using NASADATA.SAV as input \nCan't open  'NASADATA.SAV' \n", prepared, std::nullopt},
      {"empty NASADATA.ORB is never copied", "", std::nullopt, names,
       "Using NASADATA.SAV as input \nCan't open  'NASADATA.SAV' \n", "", std::nullopt},
      {"no satnames.ORB", prepared, kFullBulletin, std::nullopt,
       "Using NASADATA.SAV as input \nCan't open  'satnames.ORB' \n", prepared, kFullBulletin},
      {"no sync line keeps the prepared bulletin", prepared, "free text only\r\n", names,
       "Using NASADATA.SAV as input \n[MIR        ] [none]\nUnable to find sync in NASADATA.ORB \n", prepared,
       "free text only\r\n"},
      {"new bulletin without sync", "free text only\r\n", std::nullopt, names,
       "First run copy   NASADATA.ORB to NASADATA.SAV\n[MIR        ] [none]\nUnable to find sync in NASADATA.ORB \n",
       "free text only\r\n", "free text only\r\n"},
      {"more than 100 names", prepared, kFullBulletin, manyNames,
       "Using NASADATA.SAV as input \nMore than 100 names in 'satnames.ORB' (line 101)\n", prepared, kFullBulletin},
      {"field over 25 characters", prepared, kFullBulletin, "\"MIR\"\r\n\"" + std::string(26, 'X') + "\"\r\n",
       "Using NASADATA.SAV as input \nName longer than 25 characters in 'satnames.ORB' line 2\n", prepared,
       kFullBulletin},
  };
  for (const auto& c : cases) {
    Installed bulsel;
    FixtureDir dir;
    if (c.orb) dir.write("NASADATA.ORB", *c.orb);
    if (c.sav) dir.write("NASADATA.SAV", *c.sav);
    if (c.names) dir.write("satnames.ORB", *c.names);
    ProcessResult r = bulsel.run(dir);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, kBanner + c.out) << c.name;
    EXPECT_EQ(dir.has("NASADATA.ORB"), c.orbAfter.has_value()) << c.name;
    if (c.orbAfter) {
      EXPECT_EQ(dir.read("NASADATA.ORB"), *c.orbAfter) << c.name;
    }
    EXPECT_EQ(dir.has("NASADATA.SAV"), c.savAfter.has_value()) << c.name;
    if (c.savAfter) {
      EXPECT_EQ(dir.read("NASADATA.SAV"), *c.savAfter) << c.name;
    }
    EXPECT_FALSE(dir.has("SATKEPN.DAT")) << c.name;  // elconv was not started
  }
}

TEST(Bulsel, EmptyBulletinWithASavedOneSelectsFromTheSavedOne) {
  Installed bulsel;
  FixtureDir dir;
  dir.write("NASADATA.ORB", "");
  dir.write("NASADATA.SAV", kFullBulletin);
  dir.write("satnames.ORB", "\"MIR\"\r\n");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(kBanner + "Using NASADATA.SAV as input \n"));
  EXPECT_EQ(dir.read("NASADATA.SAV"), kFullBulletin);
  EXPECT_TRUE(dir.read("NASADATA.ORB").starts_with(kPrepared + "MIR        \r\n1 16609U"));
}

TEST(Bulsel, NameAmongTheLastTwoLinesIsNotWritten) {
  Installed bulsel;
  FixtureDir dir;
  dir.write("NASADATA.ORB", kFullBulletin + "NOAA 9\r\n1 15427U 84123A   91119.50000000\r\n");
  dir.write("satnames.ORB", "\"MIR\"\r\n\"NOAA 9\"\r\n");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Found [NOAA 9     ] \nElement lines of [NOAA 9     ] missing: entry not written \n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Did NOT find"), std::string::npos);
  std::string orb = dir.read("NASADATA.ORB");
  EXPECT_EQ(orb.find("NOAA"), std::string::npos);
  EXPECT_NE(r.out.find("\n1 satellites processed.\n"), std::string::npos);
}

struct FollowUpCase {
  const char* name;
  std::vector<std::string> args;
  bool elconvInstalled, getbulOnPath;
  int status;
  std::string tail;  // the end of standard output
};

TEST(Bulsel, StartsElconvOrGetbulAndEndsWithItsStatus) {
  const FollowUpCase cases[] = {
      {"no argument", {}, true, false, 0, "1 satellites processed.\n"},
      {"argument new", {"new"}, true, false, 0, "1 satellites processed.\n"},
      {"l without getbul", {"l"}, true, false, 1, "Bad command or file name\n"},
      {"L with getbul", {"L"}, true, true, 7, "getbul ran\n"},
      {"load with getbul", {"load"}, true, true, 7, "getbul ran\n"},
      {"elconv missing", {}, false, false, 1, "Bad command or file name\n"},
  };
  for (const auto& c : cases) {
    Installed bulsel(c.elconvInstalled);
    FixtureDir tools, dir;
    tools.write("getbul", "#!/bin/sh\necho getbul ran\nexit 7\n");
    ::chmod((tools.path / "getbul").c_str(), 0755);
    dir.write("NASADATA.ORB", kFullBulletin);
    dir.write("satnames.ORB", "\"MIR\"\r\n");
    // A program of the same name in the working folder is never started.
    dir.write("elconv", "#!/bin/sh\necho wrong elconv\nexit 9\n");
    ::chmod((dir.path / "elconv").c_str(), 0755);
    std::string path = (c.getbulOnPath ? tools.path.string() + ":" : std::string()) + kSystemPath + ":.";
    ProcessResult r = bulsel.run(dir, c.args, path);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.out.ends_with(c.tail)) << c.name << "\n" << r.out;
    EXPECT_TRUE(r.out.find("SYNC found\nFound [MIR        ] \n") != std::string::npos) << c.name;
  }
}

TEST(Bulsel, StatusOfAFailingElconvIsPassedOn) {
  Installed bulsel;
  FixtureDir dir;
  dir.write("NASADATA.ORB", kFullBulletin);
  dir.write("satnames.ORB", "\"MIR\"\r\n");
  fs::create_directory(dir.path / "SATKEPN.DAT");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.out.ends_with("Open of output file 'SATKEPN.DAT' failed\n")) << r.out;
}

// --- Faults found by probing bad input, full disks, kills and odd files:
// each case shows what the user sees instead.

const std::string kOldBulletin =
    "old free text\r\n- Current Two-Line Element Sets #0 -\r\nMIR\r\n"
    "1 16609U 86017A   90100.00000000  .00000000  00000-0  00000-0 0  9999\r\n"
    "2 16609  51.6000  10.0000 0001000   0.0000 359.9999 15.50000000300019\r\n";

std::string manyNames() {
  std::string names;
  for (int i = 0; i < 101; ++i) names += "\"SAT" + std::to_string(i) + "\"\r\n";
  return names;
}

// A new bulletin is never copied over the saved one before the name list
// has been read whole, and a copy that fails stops the run.
TEST(Bulsel, NewBulletinIsKeptWhenTheRunCannotGoOn) {
  const FailureCase cases[] = {
      {"no satnames.ORB", kFullBulletin, kOldBulletin, std::nullopt, "Can't open  'satnames.ORB' \n", kFullBulletin,
       kOldBulletin},
      {"more than 100 names", kFullBulletin, kOldBulletin, manyNames(),
       "More than 100 names in 'satnames.ORB' (line 101)\n", kFullBulletin, kOldBulletin},
      {"field over 25 characters", kFullBulletin, kOldBulletin, "\"" + std::string(26, 'X') + "\"\r\n",
       "Name longer than 25 characters in 'satnames.ORB' line 1\n", kFullBulletin, kOldBulletin},
  };
  for (const auto& c : cases) {
    Installed bulsel;
    FixtureDir dir;
    dir.write("NASADATA.ORB", *c.orb);
    dir.write("NASADATA.SAV", *c.sav);
    if (c.names) dir.write("satnames.ORB", *c.names);
    ProcessResult r = bulsel.run(dir);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, kBanner + c.out) << c.name;
    EXPECT_EQ(dir.read("NASADATA.ORB"), *c.orbAfter) << c.name;
    EXPECT_EQ(dir.read("NASADATA.SAV"), *c.savAfter) << c.name;
    EXPECT_FALSE(dir.has("SATKEPN.DAT")) << c.name;
  }
}

TEST(Bulsel, FailedCopyToTheSavedBulletinChangesNothing) {
  Installed bulsel;
  FixtureDir dir;
  // The new bulletin is larger than a file may grow; the old saved one and
  // what would be selected from it are not.
  const std::string received = std::string(8000, '#') + "\r\n" + kFullBulletin;
  dir.write("NASADATA.ORB", received);
  dir.write("NASADATA.SAV", kOldBulletin);
  dir.write("satnames.ORB", "\"MIR\"\r\n");
  ProcessOptions opt;
  opt.env["PATH"] = kSystemPath;
  opt.fileSizeLimit = 4096;
  opt.fileSizeSignalIgnored = false;
  ProcessResult r = runProcess(bulsel.bin.path / "bulsel", dir.path, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + "First run copy   NASADATA.ORB to NASADATA.SAV\nCopy to 'NASADATA.SAV' failed \n");
  EXPECT_EQ(dir.read("NASADATA.ORB"), received);
  EXPECT_EQ(dir.read("NASADATA.SAV"), kOldBulletin);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"NASADATA.ORB", "NASADATA.SAV", "satnames.ORB"}));
}

// One DOS name is one file: a stale lower-case copy beside the upper-case
// file is neither read nor written by the copy or by the selection.
TEST(Bulsel, StaleLowerCaseFilesBesideTheDosNamesAreLeftAlone) {
  const std::string stale = "stale\r\n- Current Two-Line Element Sets #9 -\r\nOLDSAT\r\n";
  for (const char* staleName : {"nasadata.orb", "nasadata.sav"}) {
    Installed bulsel;
    FixtureDir dir;
    dir.write("NASADATA.ORB", kFullBulletin);
    dir.write("NASADATA.SAV", kOldBulletin);
    dir.write(staleName, stale);
    dir.write("satnames.ORB", "\"MIR\"\r\n\"OLDSAT\"\r\n");
    ProcessResult r = bulsel.run(dir);
    EXPECT_EQ(r.status, 0) << staleName;
    EXPECT_EQ(dir.read("NASADATA.SAV"), kFullBulletin) << staleName;
    EXPECT_EQ(dir.read(staleName), stale) << staleName;
    EXPECT_NE(r.out.find("Did NOT find [OLDSAT     ] "), std::string::npos) << staleName << "\n" << r.out;
    // The new bulletin's MIR (epoch day 122), not the old one's (day 100).
    EXPECT_NE(dir.read("NASADATA.ORB").find("91122.00000000"), std::string::npos) << staleName;
  }
}

struct OddInputCase {
  const char* name;
  const char* file;
  const char* device;  // a link to it; nullptr: a FIFO
  std::string out;     // after the banner
};

TEST(Bulsel, DataFilesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  const OddInputCase cases[] = {
      {"bulletin is a FIFO", "NASADATA.ORB", nullptr, "Can't open  'NASADATA.ORB' \n"},
      {"saved bulletin links to /dev/zero", "NASADATA.SAV", "/dev/zero",
       "Using NASADATA.SAV as input \nCan't open  'NASADATA.SAV' \n"},
      {"name list is a FIFO", "satnames.ORB", nullptr, "Using NASADATA.SAV as input \nCan't open  'satnames.ORB' \n"},
  };
  for (const auto& c : cases) {
    Installed bulsel;
    FixtureDir dir;
    const std::string prepared = kPrepared + "MIR\r\n";
    if (std::string(c.file) != "NASADATA.ORB") dir.write("NASADATA.ORB", prepared);
    if (std::string(c.file) != "NASADATA.SAV") dir.write("NASADATA.SAV", kFullBulletin);
    if (std::string(c.file) != "satnames.ORB") dir.write("satnames.ORB", "\"MIR\"\r\n");
    fs::path odd = dir.path / c.file;
    if (c.device)
      fs::create_symlink(c.device, odd);
    else
      ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
    ProcessOptions opt;
    opt.env["PATH"] = kSystemPath;
    opt.timeout = std::chrono::seconds(10);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory needs far more address space
    opt.memoryLimit = rlim_t{1} << 30;
#endif
    ProcessResult r = runProcess(bulsel.bin.path / "bulsel", dir.path, opt);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, kBanner + c.out) << c.name;
    EXPECT_EQ(fs::symlink_status(odd).type(), c.device ? fs::file_type::symlink : fs::file_type::fifo) << c.name;
    EXPECT_FALSE(dir.has("SATKEPN.DAT")) << c.name;
  }
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory needs far more address space
TEST(Bulsel, LargeBulletinIsReadLineByLineInLittleMemory) {
  Installed bulsel;
  FixtureDir dir;
  dir.write("NASADATA.ORB", kPrepared + "MIR\r\n");
  dir.write("satnames.ORB", "\"MIR\"\r\n");
  fs::path sav = dir.path / "NASADATA.SAV";
  dir.write("NASADATA.SAV", "");
  fs::resize_file(sav, std::uintmax_t{512} << 20);  // 512 MB of NUL bytes, sparse on the disk
  ProcessOptions opt;
  opt.env["PATH"] = kSystemPath;
  opt.memoryLimit = rlim_t{128} << 20;
  ProcessResult r = runProcess(bulsel.bin.path / "bulsel", dir.path, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            kBanner + "Using NASADATA.SAV as input \n[MIR        ] [none]\nUnable to find sync in NASADATA.ORB \n");
}
#endif

TEST(Bulsel, FailedWriteToStandardOutputIsItsStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : {Case{"elconv reports its own", {}, 6}, Case{"silent getbul ends well", {"l"}, 1}}) {
    Installed bulsel;
    FixtureDir tools, dir;
    tools.write("getbul", "#!/bin/sh\nexit 0\n");
    ::chmod((tools.path / "getbul").c_str(), 0755);
    dir.write("NASADATA.ORB", kFullBulletin);
    dir.write("satnames.ORB", "\"MIR\"\r\n");
    ProcessOptions opt;
    opt.args = c.args;
    opt.env["PATH"] = tools.path.string() + ":" + kSystemPath;
    opt.standardOutput = "/dev/full";
    ProcessResult r = runProcess(bulsel.bin.path / "bulsel", dir.path, opt);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(dir.read("NASADATA.ORB").starts_with(kPrepared)) << c.name;  // the work itself was done
  }
}

TEST(Bulsel, TemporariesOfKilledRunsAreRemovedByTheNextRun) {
  Installed bulsel;
  FixtureDir dir;
  dir.write("NASADATA.ORB", kFullBulletin);
  dir.write("satnames.ORB", "\"MIR\"\r\n");
  const std::string stale = ".NASADATA.SAV.4194305.k3J9aa";  // above any pid the system gives
  dir.write(stale, "half a copy");
  ProcessResult r = bulsel.run(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(dir.has(stale));
}

TEST(Bulsel, HelpAndVersionPrintAndChangeNoFile) {
  for (const char* arg : {"--help", "--version"}) {
    Installed installed;
    FixtureDir dir(kSource / "sample");
    std::map<std::string, std::string> before;
    for (const std::string& n : dir.names()) before[n] = dir.read(n);
    ProcessResult r = installed.run(dir, {arg});
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_EQ(r.out.rfind(std::string(arg) == "--help" ? "Usage: bulsel" : "bulsel ", 0), 0u) << r.out;
    std::map<std::string, std::string> after;
    for (const std::string& n : dir.names()) after[n] = dir.read(n);
    EXPECT_EQ(after, before) << arg;
  }
  // Any other argument keeps its first-character rule: "-h" runs the preparer.
  Installed installed;
  FixtureDir dir(kSource / "sample");
  ProcessResult r = installed.run(dir, {"-h"});
  EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
  EXPECT_TRUE(dir.has("NASADATA.SAV"));
}

}  // namespace
