// SPDX-License-Identifier: GPL-3.0-or-later
// Every form the readers take, told from the content: the sets read, the
// form, and each bad entry reported with its line and reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "elements/omm.h"
#include "elements/readers.h"
#include "elements/tle.h"
#include "support/temp_folder.h"
#include "support/elements.h"

namespace {

namespace fs = std::filesystem;
using elements::Form;
using elements::readElementSets;

const fs::path kSource = SOURCE_DIR;
const fs::path kFixtures = kSource / "tests/fixtures/elements";
const fs::path kSgp4Samples = kSource / "tests/fixtures/sgp4";  // python3-sgp4's OMM samples

const std::string kIss1 = "1 25544U 98067A   26354.51782528  .00016717  00000-0  30571-3 0  9999";
const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579490001";
const std::string kVan1 = "1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998";
const std::string kVan2 = "2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218149";
// python3-sgp4's VANGUARD 1 of 2000, and its line 2 with another satellite's number.
const std::string kOld1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string kOld2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";
const std::string kOther2 = "2 00007  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413669";

std::string lines(const std::vector<std::string>& ls, const std::string& end = "\n") {
  std::string s;
  for (const std::string& l : ls) s += l + end;
  return s;
}

std::string withBadChecksum(std::string line) {
  line[68] = static_cast<char>('0' + (line[68] - '0' + 1) % 10);
  return line;
}

struct Case {
  const char* what;
  std::string text;
  Form form;
  std::vector<std::string> names;                     // of the sets read, in order
  std::vector<std::pair<int, std::string>> problems;  // line and reason
};

std::vector<Case> cases() {
  return {
      {"two-line sets, names made from number and designator",
       lines({kIss1, kIss2, kOld1, kOld2}),
       Form::TwoLine,
       {"25544 98067A", "5 58002B"},
       {}},
      {"CelesTrak three-line, 24-character names, CR LF",
       lines({"ISS (ZARYA)             ", kIss1, kIss2, "VANGUARD 1              ", kVan1, kVan2}, "\r\n"),
       Form::ThreeLine,
       {"ISS (ZARYA)", "VANGUARD 1"},
       {}},
      {"Space-Track 3LE with \"0 NAME\"",
       lines({"0 ISS (ZARYA)", kIss1, kIss2, "0 VANGUARD 1", kVan1, kVan2}),
       Form::ThreeLine,
       {"ISS (ZARYA)", "VANGUARD 1"},
       {}},
      {"prepared bulletin",
       lines({"- Current NASA Prediction *** ", "ISS", kIss1, kIss2}, "\r\n"),
       Form::Bulletin,
       {"ISS"},
       {}},
      {"full bulletin: free text before the sync line is not read",
       lines({"From: somebody", "1 is not a line 1", "- Current Two-Line Element Sets #1 -", "", "ISS (ZARYA)", kIss1,
              kIss2, "", "end of the bulletin"},
             "\r\n"),
       Form::Bulletin,
       {"ISS (ZARYA)"},
       {}},
      {"bad checksum: reported and skipped, the others kept",
       lines({"ISS", withBadChecksum(kIss1), kIss2, "VANGUARD 1", kVan1, withBadChecksum(kVan2)}),
       Form::ThreeLine,
       {},
       {{2, "bad checksum on line 1"}, {6, "bad checksum on line 2"}}},
      {"line 2 missing at the end",
       lines({"ISS", kIss1, kIss2, "VANGUARD 1", kVan1}),
       Form::ThreeLine,
       {"ISS"},
       {{5, "line 2 missing at the end"}}},
      {"line 2 missing in the middle",
       lines({"VANGUARD 1", kVan1, "ISS", kIss1, kIss2}),
       Form::ThreeLine,
       {"ISS"},
       {{2, "line 2 missing after line 1"}}},
      {"catalogue numbers differ",
       lines({kOld1, kOther2, kOld1, kOld2}),
       Form::TwoLine,
       {"5 58002B"},
       {{1, "catalogue numbers differ between the lines"}}},
      {"line 2 alone",
       lines({"X", kIss2, "ISS", kIss1, kIss2}),
       Form::ThreeLine,
       {"ISS"},
       {{2, "line 2 without a line 1 before it"}}},
      {"a line cut short",
       lines({"ISS", kIss1.substr(0, 60), kIss2}),
       Form::ThreeLine,
       {},
       {{2, "line 1 is too short (60 columns)"}}},
      {"Ctrl-Z ends the text",
       lines({"ISS", kIss1, kIss2}) + "\x1a" + lines({"VANGUARD 1", kVan1, kVan2}),
       Form::ThreeLine,
       {"ISS"},
       {}},
      {"empty body", "", Form::Unknown, {}, {{0, "empty"}}},
      {"blank lines only", "\r\n\r\n  \n", Form::Unknown, {}, {{0, "empty"}}},
      {"CelesTrak's answer for an unknown group", "No GP data found\n", Form::Unknown, {}, {}},
      {"an HTML error page",
       "<!DOCTYPE html>\n<html><body><h1>503 Service Unavailable</h1></body></html>\n",
       Form::Unknown,
       {},
       {{0, "an HTML page, not element sets"}}},
      {"JSON that is not a document", "[{\"OBJECT_NAME\": ", Form::OmmJson, {}, {{0, "not a valid JSON document"}}},
      {"JSON record without its mean motion",
       "[{\"OBJECT_NAME\":\"X\",\"NORAD_CAT_ID\":1,\"EPOCH\":\"2026-01-01T00:00:00\"}]",
       Form::OmmJson,
       {},
       {{0, "record 1: no MEAN_MOTION"}}},
      {"CSV: quoted name with a comma and a doubled quote, CR LF",
       "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,"
       "NORAD_CAT_ID\r\n\"SAT, \"\"Q\"\"\",2026-001A,2026-01-01T12:00:00,15,.001,51,1,2,3,60001\r\n"
       "BAD,2026-001B,2026-13-01T12:00:00,15,.001,51,1,2,3,60002\r\n",
       Form::OmmCsv,
       {"SAT, \"Q\""},
       {{3, "unreadable EPOCH \"2026-13-01T12:00:00\""}}},
      {"XML with a DOCTYPE is refused, no entity is expanded",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE ndm [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>\n"
       "<ndm><omm><body><segment><metadata><OBJECT_NAME>&b;</OBJECT_NAME></metadata></segment></body></omm></ndm>\n",
       Form::OmmXml,
       {},
       {{0, "an XML document with a DOCTYPE declaration is not read"}}},
  };
}

TEST(ReadElementSets, EachFormAndEachFaultAsExpected) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    elements::ReadResult r = readElementSets(c.text);
    EXPECT_EQ(elements::formName(r.form), elements::formName(c.form));
    std::vector<std::string> names;
    for (const auto& s : r.sets) names.push_back(s.name);
    EXPECT_EQ(names, c.names);
    std::vector<std::pair<int, std::string>> problems;
    for (const auto& p : r.problems) problems.emplace_back(p.line, p.why);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ReadElementSets, AllFieldsOfATwoLineSet) {
  elements::ReadResult r = readElementSets(lines({"0 VANGUARD 1", kOld1, kOld2}));
  ASSERT_EQ(r.sets.size(), 1u);
  const elements::ElementSet& s = r.sets[0];
  EXPECT_EQ(s.catalogueNumber, 5);
  EXPECT_EQ(s.classification, 'U');
  EXPECT_EQ(s.internationalDesignator, "58002B");
  EXPECT_EQ(s.epochYear, 2000);
  EXPECT_DOUBLE_EQ(s.epochDay, 179.78495062);
  EXPECT_DOUBLE_EQ(s.meanMotionDot, 0.00000023);
  EXPECT_DOUBLE_EQ(s.meanMotionDdot, 0.0);
  EXPECT_DOUBLE_EQ(s.bstar, 0.28098e-4);
  EXPECT_EQ(s.elementSetNumber, 475);
  EXPECT_DOUBLE_EQ(s.inclination, 34.2682);
  EXPECT_DOUBLE_EQ(s.raan, 348.7242);
  EXPECT_DOUBLE_EQ(s.eccentricity, 0.1859667);
  EXPECT_DOUBLE_EQ(s.argPerigee, 331.7664);
  EXPECT_DOUBLE_EQ(s.meanAnomaly, 19.3264);
  EXPECT_DOUBLE_EQ(s.meanMotion, 10.82419157);
  EXPECT_EQ(s.revolutionNumber, 41366);
}

TEST(ReadElementSets, ChecksumTestCanBeSwitchedOff) {
  std::string text = lines({"X", withBadChecksum(kIss1), kIss2});
  EXPECT_EQ(readElementSets(text).sets.size(), 0u);
  EXPECT_EQ(readElementSets(text, {.checkChecksums = false}).sets.size(), 1u);
}

TEST(ReadElementSets, TheSampleBulletinGivesEveryEntry) {
  elements::ReadResult r = elements::readElementFile(kSource / "sample/NASADATA.ORB");
  EXPECT_EQ(r.form, Form::Bulletin);
  EXPECT_EQ(r.sets.size(), 83u);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.sets[0].name, "UOSAT 2 (UO-11)");
}

TEST(ReadElementFile, AMissingFileIsAClearError) {
  try {
    elements::readElementFile("/nonexistent/elements.tle");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/elements.tle"), std::string::npos);
  }
}

// `action` in a child process that may take at most 5 s: 0 when it threw
// std::runtime_error with `wanted` in its text, 1 when it did not throw, 2
// for another text, -1 when it had to be stopped (it blocked).
int refusalWithin5s(auto&& action, const std::string& wanted) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(5);
    try {
      action();
    } catch (const std::runtime_error& e) {
      ::_exit(std::string(e.what()).find(wanted) != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only ordinary files are read: a FIFO (which would block the open), a
// device (read for ever), a folder, and a file over the size limit are each
// refused at once, with the file and the reason named.
TEST(ReadElementFile, OnlyOrdinaryFilesOfAtMostTheLimitAreRead) {
  test_support::TempFolder dir;
  ASSERT_EQ(::mkfifo((dir.path / "fifo.tle").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir.path / "zero.tle");
  fs::create_directory(dir.path / "folder.tle");
  dir.write("big.tle", std::string(100, ' ') + "\n" + lines({kIss1, kIss2}));
  struct Odd {
    const char* name;
    std::string why;
  } odds[] = {{"fifo.tle", "fifo.tle is not an ordinary file"},
              {"zero.tle", "zero.tle is not an ordinary file"},
              {"folder.tle", "folder.tle is a folder, not a file"},
              {"big.tle", "big.tle is larger than 0 MiB"}};
  for (const Odd& odd : odds) {
    SCOPED_TRACE(odd.name);
    elements::ReadOptions small;
    small.maxFileBytes = 100;
    EXPECT_EQ(refusalWithin5s([&] { elements::readElementFile(dir.path / odd.name, small); }, odd.why), 0);
  }
  elements::ReadOptions enough;
  enough.maxFileBytes = 101 + 2 * 70;
  EXPECT_EQ(elements::readElementFile(dir.path / "big.tle", enough).sets.size(), 1u);
}

// The OMM samples python3-sgp4 ships (VANGUARD 1 in 2020), as CSV and as XML,
// give the set of the hand-written TLE, and the same catalogue record.
TEST(ReadOmm, Sgp4SamplesGiveTheTleOfTheSameSet) {
  elements::ReadResult tle = elements::readElementFile(kFixtures / "vanguard.tle");
  ASSERT_EQ(tle.sets.size(), 1u);
  for (const char* file : {"sample_omm.csv", "sample_omm.xml"}) {
    SCOPED_TRACE(file);
    elements::ReadResult omm = elements::readElementFile(kSgp4Samples / file);
    ASSERT_EQ(omm.sets.size(), 1u);
    EXPECT_TRUE(omm.problems.empty());
    const elements::ElementSet& s = omm.sets[0];
    EXPECT_EQ(s.name, "VANGUARD 1");
    EXPECT_EQ(s.catalogueNumber, 5);
    EXPECT_EQ(s.internationalDesignator, "58002B");
    EXPECT_EQ(s.epochYear, 2020);
    EXPECT_EQ(s.revolutionNumber, 21814);
    auto formatted = elements::formatTleLines(s);
    EXPECT_EQ(formatted[0], kVan1);
    EXPECT_EQ(formatted[1], kVan2);
    EXPECT_EQ(test_support::text(records::encodeRecord(elements::toCatalogueRecord(s))),
              test_support::text(records::encodeRecord(elements::toCatalogueRecord(tle.sets[0]))));
  }
}

TEST(ReadOmm, JsonGivesTheTleOfTheSameSetsAlpha5Included) {
  elements::ReadResult json = elements::readElementFile(kFixtures / "celestrak.json");
  elements::ReadResult tle = elements::readElementFile(kFixtures / "celestrak.tle");
  EXPECT_EQ(json.form, Form::OmmJson);
  EXPECT_EQ(tle.form, Form::ThreeLine);
  ASSERT_EQ(json.sets.size(), 2u);
  ASSERT_EQ(tle.sets.size(), 2u);
  EXPECT_EQ(json.sets[1].catalogueNumber, 270123);
  EXPECT_EQ(tle.sets[1].catalogueNumber, 270123);
  std::string tleText = test_support::readFile(kFixtures / "celestrak.tle");
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(json.sets[i].name);
    auto formatted = elements::formatTleLines(json.sets[i]);
    EXPECT_NE(tleText.find(formatted[0] + "\n" + formatted[1] + "\n"), std::string::npos) << formatted[0];
    EXPECT_EQ(test_support::text(records::encodeRecord(elements::toCatalogueRecord(json.sets[i]))),
              test_support::text(records::encodeRecord(elements::toCatalogueRecord(tle.sets[i]))));
  }
}

TEST(ReadOmm, ManySetsInEachEncodingGiveTheSameSets) {
  // The JSON fixture's sets written as CSV and as XML by hand, many times over.
  elements::ReadResult json = elements::readElementFile(kFixtures / "celestrak.json");
  ASSERT_EQ(json.sets.size(), 2u);
  std::string csv =
      "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,"
      "EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,"
      "MEAN_MOTION_DDOT\n";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm>\n";
  const int kCopies = 250;
  for (int i = 0; i < kCopies; ++i) {
    csv += "TESTSAT A5,2026-100A,2026-12-19T00:00:00,15.2,.001,97.5,10,20,30,0,U,270123,5,12,.1E-3,.00001,0\n";
    xml +=
        "<omm><header/><body><segment><metadata><OBJECT_NAME>TESTSAT A5</OBJECT_NAME><OBJECT_ID>2026-100A"
        "</OBJECT_ID></metadata><data><meanElements><EPOCH>2026-12-19T00:00:00</EPOCH><MEAN_MOTION>15.2"
        "</MEAN_MOTION><ECCENTRICITY>.001</ECCENTRICITY><INCLINATION>97.5</INCLINATION><RA_OF_ASC_NODE>10"
        "</RA_OF_ASC_NODE><ARG_OF_PERICENTER>20</ARG_OF_PERICENTER><MEAN_ANOMALY>30</MEAN_ANOMALY>"
        "</meanElements><tleParameters><EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><CLASSIFICATION_TYPE>U"
        "</CLASSIFICATION_TYPE><NORAD_CAT_ID>270123</NORAD_CAT_ID><ELEMENT_SET_NO>5</ELEMENT_SET_NO>"
        "<REV_AT_EPOCH>12</REV_AT_EPOCH><BSTAR>1.0E-4</BSTAR><MEAN_MOTION_DOT>1e-5</MEAN_MOTION_DOT>"
        "<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters></data></segment></body></omm>\n";
  }
  xml += "</ndm>\n";
  auto expected = elements::formatTleLines(json.sets[1]);
  for (const auto& [form, text] : {std::pair{Form::OmmCsv, csv}, std::pair{Form::OmmXml, xml}}) {
    elements::ReadResult r = readElementSets(text);
    EXPECT_EQ(r.form, form);
    ASSERT_EQ(r.sets.size(), static_cast<std::size_t>(kCopies));
    EXPECT_TRUE(r.problems.empty());
    for (const auto& s : r.sets) ASSERT_EQ(elements::formatTleLines(s), expected);
  }
}

// CelesTrak's ISS record as JSON with the members of `changed` put in
// place of its own (each as its JSON text).
std::string issJson(const std::vector<std::pair<std::string, std::string>>& changed) {
  std::vector<std::pair<std::string, std::string>> members = {{"OBJECT_NAME", "\"ISS (ZARYA)\""},
                                                              {"OBJECT_ID", "\"1998-067A\""},
                                                              {"EPOCH", "\"2026-12-20T12:25:40.104192\""},
                                                              {"MEAN_MOTION", "15.50377579"},
                                                              {"ECCENTRICITY", "0.0006703"},
                                                              {"INCLINATION", "51.6416"},
                                                              {"RA_OF_ASC_NODE", "247.4627"},
                                                              {"ARG_OF_PERICENTER", "130.536"},
                                                              {"MEAN_ANOMALY", "325.0288"},
                                                              {"EPHEMERIS_TYPE", "0"},
                                                              {"CLASSIFICATION_TYPE", "\"U\""},
                                                              {"NORAD_CAT_ID", "25544"},
                                                              {"ELEMENT_SET_NO", "999"},
                                                              {"REV_AT_EPOCH", "49000"},
                                                              {"BSTAR", "0.00030571"},
                                                              {"MEAN_MOTION_DOT", "0.00016717"},
                                                              {"MEAN_MOTION_DDOT", "0"}};
  std::string json = "{";
  for (auto& [key, value] : members) {
    for (const auto& [k, v] : changed)
      if (k == key) value = v;
    json += (json.size() > 1 ? "," : "") + ("\"" + key + "\":") + value;
  }
  return json + "}";
}

// A value the two-line layout cannot hold is refused, with the keyword and
// the value named; never changed into another value. A negative angle the
// OMM standard allows (-180 to 0) is reduced to 0-360.
TEST(ReadOmm, ValuesOutsideTheLayoutAreRefusedWithTheirKeywordAndValue) {
  struct Case {
    std::string key, value;
    std::string why;  // empty: the set is read
  } cases[] = {
      {"MEAN_MOTION", "-15", "MEAN_MOTION -15 is out of range (0.00000001 to 99.99999999 revolutions a day)"},
      {"MEAN_MOTION", "0", "MEAN_MOTION 0 is out of range (0.00000001 to 99.99999999 revolutions a day)"},
      {"MEAN_MOTION", "1e300", "MEAN_MOTION 1e+300 is out of range (0.00000001 to 99.99999999 revolutions a day)"},
      {"MEAN_MOTION", "1e-300", "MEAN_MOTION 1e-300 is out of range (0.00000001 to 99.99999999 revolutions a day)"},
      {"RA_OF_ASC_NODE", "-720", "RA_OF_ASC_NODE -720 is out of range (-180 to below 360 degrees)"},
      {"RA_OF_ASC_NODE", "-90", ""},
      {"ARG_OF_PERICENTER", "360", "ARG_OF_PERICENTER 360 is out of range (-180 to below 360 degrees)"},
      {"MEAN_ANOMALY", "-1e6", "MEAN_ANOMALY -1e+06 is out of range (-180 to below 360 degrees)"},
      {"INCLINATION", "1e300", "INCLINATION 1e+300 is out of range (0 to 180 degrees)"},
      {"INCLINATION", "180", ""},
      {"EPOCH", "\"0000-001T00:00:00\"", "EPOCH \"0000-001T00:00:00\" is out of range (the years 1957 to 2056)"},
      {"EPOCH", "\"9999-12-31T23:59:60.999\"",
       "EPOCH \"9999-12-31T23:59:60.999\" is out of range (the years 1957 to 2056)"},
      {"EPOCH", "\"2026-02-31T00:00:00\"", "unreadable EPOCH \"2026-02-31T00:00:00\""},
      {"EPOCH", "\"2026-04-31T00:00:00\"", "unreadable EPOCH \"2026-04-31T00:00:00\""},
      {"EPOCH", "\"2024-02-29T00:00:00\"", ""},
      {"BSTAR", "1e308", "BSTAR 1e+308 is out of range (above -1e9 and below 1e9)"},
      {"MEAN_MOTION_DOT", "-1e300", "MEAN_MOTION_DOT -1e+300 is out of range (-0.99999999 to 0.99999999)"},
      {"MEAN_MOTION_DDOT", "\"1e10\"", "MEAN_MOTION_DDOT 1e+10 is out of range (above -1e9 and below 1e9)"},
      {"NORAD_CAT_ID", "340000",
       "NORAD_CAT_ID 340000 is out of range (0 to 339999, the most the two-line layout holds)"},
      {"NORAD_CAT_ID", "339999", ""},
      {"REV_AT_EPOCH", "999999999", "REV_AT_EPOCH 999999999 is out of range (0 to 99999)"},
      {"ELEMENT_SET_NO", "999999999", "ELEMENT_SET_NO 999999999 is out of range (0 to 9999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.value);
    elements::ReadResult r = readElementSets("[" + issJson({{c.key, c.value}}) + "]");
    std::vector<std::string> problems;
    for (const auto& p : r.problems) problems.push_back(p.why);
    if (c.why.empty()) {
      EXPECT_EQ(problems, std::vector<std::string>{});
      ASSERT_EQ(r.sets.size(), 1u);
    } else {
      EXPECT_EQ(problems, std::vector<std::string>{"record 1: " + c.why});
      EXPECT_EQ(r.sets.size(), 0u);
    }
  }
  elements::ReadResult west = readElementSets("[" + issJson({{"RA_OF_ASC_NODE", "-90"}}) + "]");
  ASSERT_EQ(west.sets.size(), 1u);
  EXPECT_EQ(west.sets[0].raan, 270);
  EXPECT_EQ(elements::formatTleLines(west.sets[0])[1].substr(17, 8), "270.0000");
}

// Names and designators that would not read back from a bulletin are made
// safe by the readers, so that the entries of every set read back as the
// same sets: same names, same lines, nothing skipped.
TEST(ReadElementSets, EveryEntryWrittenReadsBackAsTheSameSet) {
  const std::string sync = "- Current Two-Line Element Sets -";
  std::string json =
      "[" + issJson({{"OBJECT_NAME", "\"1 FOO\""}, {"NORAD_CAT_ID", "11111"}}) + "," +
      issJson({{"OBJECT_NAME", "\"2 BAR\""}, {"NORAD_CAT_ID", "22222"}}) + "," +
      issJson({{"OBJECT_NAME", "\"" + sync + "\""}, {"NORAD_CAT_ID", "33333"}}) + "," +
      issJson({{"OBJECT_NAME", "\"\\u0001\\u001b\""}, {"NORAD_CAT_ID", "44444"}}) + "," +
      issJson({{"OBJECT_NAME", "\"0 ZERO\""}, {"NORAD_CAT_ID", "55555"}}) + "," +
      issJson({{"OBJECT_NAME", "\"EVIL\\n1 99999U 98067A\\r\\n2 99999\""}, {"NORAD_CAT_ID", "66666"}}) + "," +
      issJson({{"OBJECT_NAME", "\"" + std::string(1000, 'N') + "\""}, {"NORAD_CAT_ID", "77777"}}) + "," +
      issJson({{"OBJECT_NAME", "\"\""}, {"NORAD_CAT_ID", "1"}, {"OBJECT_ID", "\"A\\u0000B\""}}) + "," +
      issJson({{"OBJECT_NAME", "\"" + std::string(150, ' ') + "NOAA 19\""}, {"NORAD_CAT_ID", "88888"}}) + "]";
  std::string nulInDesignator = kIss1;
  nulInDesignator.replace(15, 2, std::string("\0\x1b", 2));
  nulInDesignator[68] = static_cast<char>('0' + elements::tleChecksum(nulInDesignator));
  std::string tle = lines({std::string("ISS\0(ZARYA)", 11), nulInDesignator, kIss2});
  struct Input {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } inputs[] = {
      {"OMM JSON",
       json,
       {"_1 FOO", "_2 BAR", "_" + sync, "44444 98067A", "_0 ZERO", "EVIL 1 99999U 98067A  2 99999",
        std::string(100, 'N'), "_1 A B", "NOAA 19"}},
      {"three-line with NUL and ESC", tle, {"ISS (ZARYA)"}},
      // Control characters blanked leave only blanks in the first hundred: no name, so a made-up one.
      {"three-line with a name of 150 control characters first",
       lines({std::string(150, '\x12') + "NOAA 19", kIss1, kIss2}),
       {"25544 98067A"}},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.what);
    elements::ReadResult r = readElementSets(in.text);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].why;
    std::vector<std::string> names;
    std::string bulletin = "getbul\n" + sync + "\n";
    for (const auto& s : r.sets) {
      names.push_back(s.name);
      bulletin += elements::formatEntry(s);
    }
    EXPECT_EQ(names, in.names);
    elements::ReadResult back = readElementSets(bulletin);
    EXPECT_TRUE(back.problems.empty()) << back.problems[0].why;
    ASSERT_EQ(back.sets.size(), r.sets.size());
    for (std::size_t i = 0; i < r.sets.size(); ++i) {
      EXPECT_EQ(back.sets[i].name, r.sets[i].name);
      EXPECT_EQ(elements::formatTleLines(back.sets[i]), elements::formatTleLines(r.sets[i]));
      EXPECT_EQ(back.sets[i].internationalDesignator.find_first_of(std::string("\0\x1b", 2)), std::string::npos);
    }
  }
}

}  // namespace
