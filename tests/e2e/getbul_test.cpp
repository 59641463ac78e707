// SPDX-License-Identifier: GPL-3.0-or-later
// getbul as a user starts it, against a real HTTP server on 127.0.0.1: the
// bulletin it writes for each form and each fault, its messages and
// status, the two-hour cache, and the road on to bulsel and elconv.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/element_record.h"
#include "elements/readers.h"
#include "elements/tle.h"
#include "platform/program.h"
#include "support/elements.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::HttpServer;
using test_support::ProcessResult;
using test_support::TempFolder;

const fs::path kSource = SOURCE_DIR;
const fs::path kFixtures = kSource / "tests/fixtures/elements";
const fs::path kSgp4Samples = kSource / "tests/fixtures/sgp4";  // python3-sgp4's OMM samples

const std::string kIss1 = "1 25544U 98067A   26354.51782528  .00016717  00000-0  30571-3 0  9999";
const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579490001";
const std::string kOld1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string kOld2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

std::string lines(const std::vector<std::string>& ls, const std::string& end = "\n") {
  std::string s;
  for (const std::string& l : ls) s += l + end;
  return s;
}

// The ISS set with another epoch day, lines and checksums written anew.
std::array<std::string, 2> issOn(double epochDay) {
  elements::ElementSet s = elements::readElementSets(lines({"ISS", kIss1, kIss2})).sets.at(0);
  s.epochDay = epochDay;
  return elements::formatTleLines(s);
}

std::string withBadChecksum(std::string line) {
  line[68] = static_cast<char>('0' + (line[68] - '0' + 1) % 10);
  return line;
}

ProcessResult getbul(const fs::path& dir, std::vector<std::string> args) {
  test_support::ProcessOptions o;
  o.args = std::move(args);
  o.mergeStderr = true;
  // bulsel and elconv found on PATH, as a user's installed programs are.
  o.env["PATH"] = fs::path(BULSEL_PATH).parent_path().string() + ":" + fs::path(ELCONV_PATH).parent_path().string() +
                  ":/usr/bin:/bin";
  return test_support::runProcess(GETBUL_PATH, dir, o);
}

// The name lines of a bulletin getbul wrote, after checking its frame:
// its own header, the sync line, entries of three lines, CR LF throughout.
std::vector<std::string> entryNames(const std::string& bulletin) {
  std::vector<std::string> ls;
  std::size_t i = 0;
  while (i < bulletin.size()) {
    std::size_t j = bulletin.find("\r\n", i);
    EXPECT_NE(j, std::string::npos) << "a line without CR LF";
    if (j == std::string::npos) break;
    ls.push_back(bulletin.substr(i, j - i));
    EXPECT_EQ(ls.back().find_first_of("\r\n"), std::string::npos) << "a bare CR or LF: " << ls.back();
    i = j + 2;
  }
  std::vector<std::string> names;
  if (ls.size() < 2) return names;
  EXPECT_EQ(ls[0].rfind("getbul ", 0), 0u) << ls[0];
  EXPECT_EQ(ls[1], "- Current Two-Line Element Sets -");
  EXPECT_EQ((ls.size() - 2) % 3, 0u);
  for (std::size_t k = 2; k + 2 < ls.size(); k += 3) {
    names.push_back(ls[k]);
    EXPECT_EQ(ls[k + 1].size(), 69u);
    EXPECT_EQ(ls[k + 2].size(), 69u);
  }
  return names;
}

struct Case {
  const char* what;
  std::map<std::string, std::string> served;  // path on the server -> body
  std::vector<std::string> sources;           // server paths; "file:NAME" for a file of the data folder
  int status;
  std::vector<std::string> names;     // of the bulletin's entries; none: NASADATA.ORB unchanged
  std::vector<std::string> messages;  // each somewhere in the output
};

std::vector<Case> cases() {
  std::string json = test_support::readFile(kFixtures / "celestrak.json");
  std::string csv = test_support::readFile(kSgp4Samples / "sample_omm.csv");
  std::string xml = test_support::readFile(kSgp4Samples / "sample_omm.xml");
  auto newer = issOn(355.25);
  return {
      {"three-line, CR LF",
       {{"amateur.tle", lines({"ISS (ZARYA)             ", kIss1, kIss2}, "\r\n")}},
       {"amateur.tle"},
       0,
       {"ISS (ZARYA)"},
       {"amateur.tle: 1 set (three-line)", "; 1 satellites in NASADATA.ORB"}},
      {"two-line, LF, names made up",
       {{"two.tle", lines({kIss1, kIss2, kOld1, kOld2})}},
       {"two.tle"},
       0,
       {"25544 98067A", "5 58002B"},
       {"2 sets (two-line)"}},
      {"Space-Track 3LE", {{"st.txt", lines({"0 ISS (ZARYA)", kIss1, kIss2})}}, {"st.txt"}, 0, {"ISS (ZARYA)"}, {}},
      {"OMM JSON, XML and CSV, Alpha-5 among them",
       {{"a.json", json}, {"v.xml", xml}, {"v.csv", csv}},
       {"a.json", "v.xml", "v.csv"},
       0,
       {"ISS (ZARYA)", "TESTSAT A5", "VANGUARD 1"},
       {"(OMM JSON)", "(OMM XML)", "(OMM CSV)", "1 duplicates dropped"}},
      {"mixed: the newer epoch of a satellite is kept, once",
       {{"old.tle", lines({"ISS (OLD)", kIss1, kIss2, "VANGUARD 1", kOld1, kOld2})},
        {"new.tle", lines({"ISS (NEW)", newer[0], newer[1]})}},
       {"old.tle", "new.tle"},
       0,
       {"ISS (NEW)", "VANGUARD 1"},
       {"1 duplicates dropped"}},
      {"a satellite twice in one source and again in the next: the newest kept, where it was first seen",
       {{"twice.tle", lines({"ISS (OLD)", kIss1, kIss2, "VANGUARD 1", kOld1, kOld2, "ISS (NEW)", newer[0], newer[1]})},
        {"again.tle", lines({"ISS (AGAIN)", kIss1, kIss2, "VANGUARD 1 (AGAIN)", kOld1, kOld2})}},
       {"twice.tle", "again.tle"},
       0,
       {"ISS (NEW)", "VANGUARD 1"},
       {"twice.tle 3, again.tle 2; 0 skipped, 3 duplicates dropped; 2 satellites in NASADATA.ORB"}},
      {"a local file beside a URL",
       {{"amateur.tle", lines({"ISS", kIss1, kIss2})}},
       {"amateur.tle", "file:mine.tle"},
       0,
       {"ISS", "VANGUARD 1"},
       {"mine.tle: 1 set (three-line)"}},
      {"the old bulletin form",
       {{"bulletin.txt", test_support::readFile(kSource / "sample/NASADATA.ORB")}},
       {"bulletin.txt"},
       0,
       {},
       {"83 sets (bulletin)"}},
      {"bad checksums and a line 2 missing at the end",
       {{"bad.tle", lines({"ISS", withBadChecksum(kIss1), kIss2, "V1", kOld1, kOld2, "V2", kOld1})}},
       {"bad.tle"},
       0,
       {"V1"},
       {"bad.tle line 2: bad checksum on line 1; entry skipped",
        "bad.tle line 8: line 2 missing at the end; entry skipped", "2 skipped"}},
      {"404, 500 and a server that never answers; the good source still counts",
       {{"ok.tle", lines({"ISS", kIss1, kIss2})}},
       {"status/404", "status/500", "hang", "ok.tle"},
       0,
       {"ISS"},
       {"status/404: failed: HTTP 404", "status/500: failed: HTTP 500", "hang: failed: timed out after 2 s",
        "404 failed, 500 failed, hang failed, ok.tle 1;"}},
      {"no source gives a set",
       {{"nogp.txt", "No GP data found"}, {"empty.txt", ""}},
       {"nogp.txt", "empty.txt", "status/404"},
       1,
       {},
       {"nogp.txt: no element set in it", "empty.txt: empty", "NASADATA.ORB not changed",
        "getbul: no source gave an element set"}},
      {"an HTML error page with status 200",
       {{"page.html", "<!DOCTYPE html>\n<html><body>Oops</body></html>\n"}},
       {"page.html"},
       1,
       {},
       {"page.html: an HTML page, not element sets"}},
  };
}

TEST(Getbul, EachInputGivesItsBulletinMessagesAndStatus) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempFolder served, data;
    for (const auto& [path, body] : c.served) served.write(path, body);
    HttpServer server(served.path);
    data.write("NASADATA.ORB", "the old bulletin\r\n");
    data.write("mine.tle", lines({"VANGUARD 1", kOld1, kOld2}));
    std::vector<std::string> args{"--no-select", "--timeout", "2"};
    for (const std::string& s : c.sources) args.push_back(s.rfind("file:", 0) == 0 ? s.substr(5) : server.url(s));
    ProcessResult r = getbul(data.path, args);
    EXPECT_EQ(r.status, c.status) << r.out;
    for (const std::string& m : c.messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    std::string bulletin = data.read("NASADATA.ORB");
    if (c.status != 0) {
      EXPECT_EQ(bulletin, "the old bulletin\r\n");
    } else if (!c.names.empty()) {
      EXPECT_EQ(entryNames(bulletin), c.names) << bulletin;
    }
    EXPECT_FALSE(data.has("SATKEPN.DAT"));  // --no-select
  }
}

// A source of more sets than one part of the bulletin's text (2,000): the
// parts are made side by side and written in turn, and the bulletin holds
// every entry in the source's order, as a reader makes it, with CR LF.
TEST(Getbul, ALargeSourceGivesEveryEntryInItsOrder) {
  std::string json = "[";
  for (int i = 0; i < 4501; ++i) {
    json += (i ? "," : "") + std::string("{\"OBJECT_NAME\":\"SAT ") + std::to_string(i) +
            "\",\"OBJECT_ID\":\"2001-001A\",\"EPOCH\":\"2026-03-04T05:06:07.123456\",\"MEAN_MOTION\":" +
            std::to_string(1 + i * 0.003) + ",\"ECCENTRICITY\":0.001,\"INCLINATION\":" + std::to_string(i % 180) +
            ",\"RA_OF_ASC_NODE\":" + std::to_string(i % 360) +
            ",\"ARG_OF_PERICENTER\":1,\"MEAN_ANOMALY\":2,\"NORAD_CAT_ID\":" + std::to_string(10000 + i) + "}";
  }
  json += "]";
  TempFolder data;
  data.write("many.json", json);
  ProcessResult r = getbul(data.path, {"--no-select", "many.json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("many.json 4501; 0 skipped"), std::string::npos) << r.out;
  elements::ReadResult read = elements::readElementSets(json);
  ASSERT_EQ(read.sets.size(), 4501u);
  std::string entries;
  for (const elements::ElementSet& set : read.sets) elements::appendEntry(entries, set, "\r\n");
  const std::string bulletin = data.read("NASADATA.ORB");
  const std::size_t body = bulletin.find("\r\n", bulletin.find("\r\n") + 2) + 2;
  EXPECT_NE(bulletin.substr(0, bulletin.find("\r\n")).find(": 4501 element sets from 1 source, "), std::string::npos)
      << bulletin.substr(0, 100);
  EXPECT_TRUE(bulletin.substr(body) == entries) << "the entries differ";
}

// A local source is read only when it is an ordinary file of at most 64
// MiB: a FIFO, a device and a folder are refused at once, a larger file
// whole; the other sources still count.
TEST(Getbul, LocalSourcesAreOrdinaryFilesOfAtMost64MiB) {
  TempFolder data;
  data.write("NASADATA.ORB", "the old bulletin\r\n");
  data.write("ok.tle", lines({"ISS", kIss1, kIss2}));
  ASSERT_EQ(::mkfifo((data.path / "fifo.tle").c_str(), 0644), 0);
  fs::create_directory(data.path / "folder.tle");
  data.write("big.tle", "");
  fs::resize_file(data.path / "big.tle", (std::uintmax_t{64} << 20) + 1);
  test_support::ProcessOptions o;
  o.args = {"--no-select", "fifo.tle", "/dev/zero", "folder.tle", "big.tle", "ok.tle"};
  o.mergeStderr = true;
  o.timeout = std::chrono::seconds(20);
  ProcessResult r = test_support::runProcess(GETBUL_PATH, data.path, o);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const std::string& m : std::vector<std::string>{
           "fifo.tle: failed: " + (data.path / "fifo.tle").string() + " is not an ordinary file",
           "/dev/zero: failed: /dev/zero is not an ordinary file",
           "folder.tle: failed: " + (data.path / "folder.tle").string() + " is a folder, not a file",
           "big.tle: failed: " + (data.path / "big.tle").string() + " is larger than 64 MiB", "ok.tle: 1 set"})
    EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), std::vector<std::string>{"ISS"});
}

// Names that would read as element lines, the sync line or nothing, a
// name made of line ends, NUL and ESC in the designator columns: the
// bulletin getbul writes holds them made safe, and read back by getbul
// itself gives the same sets, nothing skipped.
TEST(Getbul, ItsBulletinReadsBackAsTheSameSets) {
  TempFolder data;
  std::string json = test_support::readFile(kFixtures / "celestrak.json");
  auto named = [&](const std::string& name, int number) {
    std::string record = json.substr(1, json.find("},") - 1) + "}";
    record.replace(record.find("ISS (ZARYA)"), 11, name);
    record.replace(record.find("25544"), 5, std::to_string(number));
    return record;
  };
  data.write("hostile.json", "[" + named("1 FOO", 11111) + "," + named("2 BAR", 22222) + "," +
                                 named("- Current Two-Line Element Sets -", 33333) + "," + named("\\u0001", 44444) +
                                 "," + named("EVIL\\n1 99999U 98067A\\r\\n2 99999", 55555) + "]");
  std::string line1 = kOld1;
  line1.replace(12, 2, std::string("\0\x1b", 2));  // in the designator 58002B
  line1[68] = static_cast<char>('0' + elements::tleChecksum(line1));
  data.write("nul.tle", lines({"VANGUARD 1", line1, kOld2}));
  ProcessResult first = getbul(data.path, {"--no-select", "hostile.json", "nul.tle"});
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("0 skipped"), std::string::npos) << first.out;
  std::string bulletin = data.read("NASADATA.ORB");
  const std::vector<std::string> names = {
      "_1 FOO",    "_2 BAR", "_- Current Two-Line Element Sets -", "44444 98067A", "EVIL 1 99999U 98067A  2 99999",
      "VANGUARD 1"};
  EXPECT_EQ(entryNames(bulletin), names) << bulletin;
  EXPECT_EQ(bulletin.find_first_of(std::string("\0\x1b\x01", 3)), std::string::npos);
  EXPECT_NE(bulletin.find("1 00005U 580  B   00179"), std::string::npos) << bulletin;

  data.write("copy.orb", bulletin);
  ProcessResult again = getbul(data.path, {"--no-select", "copy.orb"});
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("copy.orb: 6 sets (bulletin)"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("0 skipped"), std::string::npos) << again.out;
  std::string reread = data.read("NASADATA.ORB");
  EXPECT_EQ(reread.substr(reread.find("\r\n")), bulletin.substr(bulletin.find("\r\n")));  // all but the header
}

TEST(Getbul, HelpVersionAndBadOptionsChangeNothing) {
  TempFolder data;
  data.write("NASADATA.ORB", "old");
  ProcessResult help = getbul(data.path, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("getbul.sources"), std::string::npos);
  ProcessResult version = getbul(data.path, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, platform::versionText("getbul"));
  for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"}, {"--timeout", "soon"}, {"--timeout"}}) {
    ProcessResult r = getbul(data.path, bad);
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  EXPECT_EQ(data.names(), std::vector<std::string>{"NASADATA.ORB"});
  EXPECT_EQ(data.read("NASADATA.ORB"), "old");
}

TEST(Getbul, TheSourceListOfTheDataFolder) {
  TempFolder served, data;
  served.write("a.tle", lines({"ISS", kIss1, kIss2}));
  HttpServer server(served.path);
  ProcessResult none = getbul(data.path, {"--no-select"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("no getbul.sources"), std::string::npos) << none.out;
  data.write("getbul.sources", "# my sources\n\n  " + server.url("a.tle") + "   # the amateur group\nmine.tle\n");
  data.write("mine.tle", lines({"VANGUARD 1", kOld1, kOld2}));
  ProcessResult r = getbul(data.path, {"--no-select"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), (std::vector<std::string>{"ISS", "VANGUARD 1"}));
}

void setAge(const fs::path& cacheDir, std::time_t seconds) {
  for (const auto& e : fs::directory_iterator(cacheDir)) {
    if (e.path().extension() != ".txt") continue;
    struct utimbuf t {
      std::time(nullptr) - seconds, std::time(nullptr) - seconds
    };
    ::utime(e.path().c_str(), &t);
  }
}

int requestCount(const HttpServer& s) {
  std::string log = s.requests();
  return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

// CelesTrak's rule: one fetch of a group in two hours; then a conditional
// request; a failed fetch falls back to the kept answer.
TEST(Getbul, TheCacheKeepsToTheTwoHourRule) {
  TempFolder served, data;
  served.write("a.tle", lines({"ISS", kIss1, kIss2}));
  HttpServer server(served.path);
  std::vector<std::string> args{"--no-select", server.url("a.tle")};

  ASSERT_EQ(getbul(data.path, args).status, 0);
  EXPECT_EQ(requestCount(server), 1);
  EXPECT_NE(server.requests().find("\tgetbul/" + std::string(platform::version()) + " (vellor satellite tracking)\t-"),
            std::string::npos);

  ProcessResult again = getbul(data.path, args);  // within two hours: no request
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(requestCount(server), 1);
  EXPECT_NE(again.out.find("not fetched again within 2 hours: 1 set"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("a.tle 1 (cached)"), std::string::npos) << again.out;

  setAge(data.path / "getbul-cache", 3 * 3600);  // past two hours: a conditional request, 304
  ProcessResult later = getbul(data.path, args);
  EXPECT_EQ(requestCount(server), 2);
  EXPECT_EQ(server.requests().find("\t-\n", server.requests().find('\n')), std::string::npos) << server.requests();
  EXPECT_NE(later.out.find("not modified since the last fetch: 1 set"), std::string::npos) << later.out;

  fs::remove(served.path / "a.tle");
  ProcessResult forced = getbul(data.path, {"--no-select", "--force", server.url("a.tle")});
  EXPECT_EQ(requestCount(server), 3);
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.out.find("failed: HTTP 404; using the answer kept from 0 min ago: 1 set"), std::string::npos)
      << forced.out;
  EXPECT_NE(forced.out.find("a.tle 1 (cached, 0 min old)"), std::string::npos) << forced.out;
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), std::vector<std::string>{"ISS"});

  served.write("a.tle", "No GP data found");  // an answer without sets counts as a failure too
  ProcessResult empty = getbul(data.path, {"--no-select", "--force", server.url("a.tle")});
  EXPECT_EQ(empty.status, 0);
  EXPECT_NE(empty.out.find("failed: no element set in the answer; using the answer kept from"), std::string::npos)
      << empty.out;
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), std::vector<std::string>{"ISS"});
}

// The whole road: getbul writes the full bulletin, bulsel keeps it as
// NASADATA.SAV and selects by satnames.ORB, elconv writes SATKEPN.DAT; each
// record is the catalogue record of its set, whatever form it came in.
TEST(Getbul, RunsBulselWhichRunsElconv) {
  TempFolder served, data;
  served.write("a.json", test_support::readFile(kFixtures / "celestrak.json"));
  served.write("v.csv", test_support::readFile(kSgp4Samples / "sample_omm.csv"));
  HttpServer server(served.path);
  data.write("satnames.ORB", "\"ISS (ZARYA)\" \"ISS\"\r\n\"TESTSAT A5\"\r\n\"VANGUARD 1\" \"VANGUARD\"\r\n");
  ProcessResult r = getbul(data.path, {server.url("a.json"), server.url("v.csv")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("First run copy   NASADATA.ORB to NASADATA.SAV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 satellites processed."), std::string::npos) << r.out;
  EXPECT_TRUE(data.has("NASADATA.SAV"));

  std::vector<elements::ElementSet> sets = elements::readElementSets(served.read("a.json")).sets;
  sets.push_back(elements::readElementSets(served.read("v.csv")).sets.at(0));
  sets[0].name = "ISS";
  sets[2].name = "VANGUARD";
  std::string expected;
  for (const auto& s : sets) expected += test_support::text(records::encodeRecord(elements::toCatalogueRecord(s)));
  expected += test_support::text(records::terminatorRecord());
  EXPECT_EQ(data.read("SATKEPN.DAT"), expected);
}

// `bulsel l`: select from the saved bulletin, then getbul (found beside
// bulsel) fetches the sources of getbul.sources and runs bulsel again,
// which selects from the new bulletin and runs elconv.
TEST(Getbul, BulselLFetchesAndSelectsAgain) {
  TempFolder served, data;
  served.write("amateur.tle", lines({"ISS (ZARYA)             ", kIss1, kIss2}, "\r\n"));
  HttpServer server(served.path);
  data.write("NASADATA.ORB", test_support::readFile(kSource / "sample/NASADATA.ORB"));
  data.write("satnames.ORB", "\"ISS (ZARYA)\" \"ISS\"\r\n\"NOAA 15\"\r\n");
  data.write("getbul.sources", "# the test's server\n" + server.url("amateur.tle") + "\n");
  test_support::ProcessOptions o;
  o.args = {"l"};
  o.mergeStderr = true;
  ProcessResult r = test_support::runProcess(BULSEL_PATH, data.path, o);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Found [NOAA 15    ]"), std::string::npos) << r.out;  // from the saved 2018 bulletin
  EXPECT_NE(r.out.find("amateur.tle: 1 set (three-line)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Did NOT find [NOAA 15    ]"), std::string::npos) << r.out;  // not in the new one
  EXPECT_NE(r.out.find("1 satellites processed."), std::string::npos) << r.out;
  std::string file = data.read("SATKEPN.DAT");
  ASSERT_EQ(file.size(), 112u);
  EXPECT_EQ(file.substr(0, 10), "ISS       ");
  EXPECT_EQ(entryNames(data.read("NASADATA.SAV")), std::vector<std::string>{"ISS (ZARYA)"});
}

// Since July 2026 a new satellite has a six-digit catalogue number, which
// only the OMM forms hold: getbul takes it from OMM CSV (and writes it as
// Alpha-5 A0123), bulsel selects it by "#100123", and vellor passes finds it
// by its number, under its full name.
TEST(Getbul, ASixDigitSatelliteFromOmmCsvToThePassList) {
  TempFolder data;
  data.write("amateur.csv", test_support::readFile(kSource / "tests/fixtures/today/amateur.csv"));
  data.write("satnames.ORB", "\"#100123\" \"TO-123\"\r\n\"#43017\" \"AO-91\"\r\n");
  ProcessResult r = getbul(data.path, {"amateur.csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("amateur.csv: 12 sets (OMM CSV)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Found [#100123    ] \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2 satellites processed.\n"), std::string::npos) << r.out;
  EXPECT_NE(data.read("NASADATA.ORB").find("TO-123\r\n1 A0123U 26100A "), std::string::npos);

  test_support::ProcessOptions o;
  o.args = {"passes",    "--sat",          "100123",   "--start", "2026-12-20T12:00:00Z",
            "--station", "FN31pr,30,W1AW", "--format", "json"};
  ProcessResult passes = test_support::runProcess(VELLOR_PATH, data.path, o);
  ASSERT_EQ(passes.status, 0) << passes.out;
  const nlohmann::json doc = nlohmann::json::parse(passes.out);
  ASSERT_FALSE(doc["passes"].empty()) << passes.out;
  for (const auto& p : doc["passes"]) {
    EXPECT_EQ(p["satellite"], "TESTSAT 6 (TO-123)");
    EXPECT_EQ(p["catalogue_number"], 100123);
  }
}

}  // namespace

namespace {

// SatNOGS DB's transmitter list as its API gives it: the ISS's entries (one
// of them a satellite the bulletin does not hold), in its field names.
std::string satnogsList(const std::string& extra = "") {
  return "[\n"
         "  {\"uuid\": \"u1\", \"description\": \"FM Voice Repeater\", \"alive\": true, \"type\": \"Transceiver\",\n"
         "   \"uplink_low\": 145990000, \"uplink_high\": null, \"downlink_low\": 437800000, \"downlink_high\": null,\n"
         "   \"mode\": \"FM\", \"invert\": false, \"baud\": null, \"norad_cat_id\": 25544, \"status\": \"active\"},\n"
         "  {\"uuid\": \"u2\", \"description\": \"Beacon\", \"alive\": true, \"type\": \"Transmitter\",\n"
         "   \"uplink_low\": null, \"uplink_high\": null, \"downlink_low\": 437000000, \"downlink_high\": null,\n"
         "   \"mode\": \"CW\", \"invert\": false, \"baud\": null, \"norad_cat_id\": 99999, \"status\": \"active\"}" +
         extra + "\n]\n";
}

std::vector<std::string> uuidsIn(const std::string& json) {
  std::vector<std::string> found;
  for (std::size_t at = json.find("\"uuid\""); at != std::string::npos; at = json.find("\"uuid\"", at + 1)) {
    const std::size_t open = json.find('"', json.find(':', at) + 1), close = json.find('"', open + 1);
    found.push_back(json.substr(open + 1, close - open - 1));
  }
  return found;
}

TEST(Getbul, SatnogsTransmittersOfTheBulletinsSatellitesKeptBesideIt) {
  TempFolder served, data;
  served.write("tle.txt", lines({"ISS", kIss1, kIss2}));
  served.write("transmitters", satnogsList());
  HttpServer server(served.path);
  ProcessResult r = getbul(data.path, {"--no-select", server.url("tle.txt"), server.url("transmitters")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(server.url("transmitters") + ": 2 transmitters (SatNOGS DB)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("getbul: 1 transmitter of 1 satellite in transmitters.json\n"), std::string::npos) << r.out;
  EXPECT_EQ(uuidsIn(data.read("transmitters.json")), std::vector<std::string>{"u1"});  // 99999 is not in the bulletin
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), std::vector<std::string>{"ISS"});
  // Cached like the element sets: within two hours the list is not fetched again.
  const int requests = requestCount(server);
  r = getbul(data.path, {"--no-select", server.url("tle.txt"), server.url("transmitters")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(requestCount(server), requests);
  EXPECT_EQ(uuidsIn(data.read("transmitters.json")), std::vector<std::string>{"u1"});
}

TEST(Getbul, BrokenTransmitterListsAreSkippedOrRefusedAndTheSetsUnaffected) {
  TempFolder data;
  data.write("iss.tle", lines({"ISS", kIss1, kIss2}));
  // Entries without a uuid or a catalogue number, or with a frequency that is no number: skipped with a line.
  data.write("entries.json",
             satnogsList(",\n  {\"description\": \"no uuid\", \"norad_cat_id\": 25544},\n"
                         "  {\"uuid\": \"u3\", \"description\": \"no number\"},\n"
                         "  {\"uuid\": \"u4\", \"norad_cat_id\": 25544, \"downlink_low\": \"437.8 MHz\"}"));
  ProcessResult r = getbul(data.path, {"--no-select", "iss.tle", "entries.json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("entries.json: 2 transmitters (SatNOGS DB)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entries.json: entry 3: no uuid (entry skipped)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entries.json: entry 4: no catalogue number (norad_cat_id) (entry skipped)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("entries.json: entry 5: downlink_low is not a number (entry skipped)\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(uuidsIn(data.read("transmitters.json")), std::vector<std::string>{"u1"});
  const std::string kept = data.read("transmitters.json"), bulletin = data.read("NASADATA.ORB");

  // Bad JSON, and a list over 32 MiB: refused in one line; the sets and the kept file as they were.
  data.write("bad.json", "[{\"uuid\": \"u1\", \"norad_cat_id\": 25544, \"downlink_low\": ");
  std::string huge = satnogsList();
  huge.insert(huge.size() - 3, std::string(33u << 20, ' '));
  data.write("huge.json", huge);
  r = getbul(data.path, {"--no-select", "iss.tle", "bad.json", "huge.json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("bad.json: transmitter list refused: not a JSON array of transmitters\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("huge.json: transmitter list refused: larger than 32 MiB\n"), std::string::npos) << r.out;
  EXPECT_EQ(data.read("transmitters.json"), kept);
  EXPECT_EQ(entryNames(data.read("NASADATA.ORB")), entryNames(bulletin));
}

}  // namespace
