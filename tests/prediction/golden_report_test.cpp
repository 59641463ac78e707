// SPDX-License-Identifier: GPL-3.0-or-later
// Whole SATDATA.TXT reports against golden files. To write the golden
// files afresh after a deliberate change, run with VELLOR_UPDATE_GOLDEN=1
// (or =<folder>) and review the difference before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/station.h"
#include "engine/timebase.h"
#include "platform/error.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "prediction/report.h"
#include "prediction/request.h"
#include "support/prediction_entries.h"

namespace fs = std::filesystem;

namespace {

using namespace test_support;

struct GoldenReport : ::testing::Test {
  fs::path dir;
  std::unique_ptr<platform::HeadlessPc> h;
  std::unique_ptr<state::Vellor> v;

  void SetUp() override {
    char tmpl[] = "/tmp/vellor-report-XXXXXX";
    dir = ::mkdtemp(tmpl);
    h = std::make_unique<platform::HeadlessPc>(dir);
    v = std::make_unique<state::Vellor>(h->pc);
    std::string bytes = readFile(fs::path(SOURCE_DIR) / "sample/SATBODN.DAT");
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(records::kStationBytes));
    records::StationBytes raw{};
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    v->station = records::decodeStation(raw);
    v->observer = engine::setUpObserver(v->constants, v->station);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // One run to SATDATA.TXT on drive C; answers the file's bytes.
  std::string report(const records::ElementRecord& e, const prediction::RequestEntries& in) {
    prediction::PredictionRequest r = prediction::requestFrom(in);
    EXPECT_TRUE(engine::checkSiderealYears(v->siderealTable, r.year));
    v->catalogue.entries[0] = e;
    v->catalogue.stopSlot = 2;
    fs::path file = platform::resolveDosName(h->pc.files, "C:SATDATA.TXT");
    prediction::OutputChannel ch = prediction::fileChannel(platform::createOutputFile(file), 'C');
    prediction::runReport(*v, r, ch);
    EXPECT_FALSE(ch.open);
    return readFile(file);
  }

  static void expectGolden(const std::string& name, const std::string& bytes) {
    fs::path golden = fs::path(SOURCE_DIR) / "tests/golden/prediction" / name;
    if (const char* update = std::getenv("VELLOR_UPDATE_GOLDEN")) {
      // "1" writes beside the sources; a folder path writes there instead
      if (update[0] == '/') golden = fs::path(update) / name;
      std::ofstream out(golden, std::ios::binary);
      out << bytes;
      ASSERT_TRUE(out.good()) << "cannot write " << golden;
      return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " missing (VELLOR_UPDATE_GOLDEN=1 writes it)";
    std::string want = readFile(golden);
    if (bytes == want) return;
    std::size_t at = 0;
    while (at < bytes.size() && at < want.size() && bytes[at] == want[at]) ++at;
    std::size_t line = static_cast<std::size_t>(std::count(want.begin(), want.begin() + at, '\n')) + 1;
    std::size_t from = want.rfind('\n', at == 0 ? 0 : at - 1);
    from = from == std::string::npos ? 0 : from + 1;
    ADD_FAILURE() << name << " differs from line " << line
                  << ":\n  want: " << want.substr(from, want.find('\n', from) - from)
                  << "\n  got:  " << bytes.substr(from, bytes.find('\n', from) - from);
  }

  static int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// Every line of a report ends in CR LF; bare line feeds only start pages.
void expectDosLines(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\r') {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '\n') << "a CR without LF at byte " << i;
    }
}

TEST_F(GoldenReport, LowOrbitOverADayAtOneMinute) {
  std::string bytes = report(lowOrbit(), entries(1990, 4, 15, 0, 0, 24, 0, 1));
  expectGolden("low_orbit_day.TXT", bytes);
  expectDosLines(bytes);
  EXPECT_EQ(countOf(bytes, "Page  "), 1) << "one day with passes, one page";
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\n\n\n\n\r\n") << "closing page break";
}

TEST_F(GoldenReport, HighEccentricityOrbit) {
  expectGolden("high_eccentricity.TXT", report(highEccentricity(), entries(1990, 4, 15, 0, 0, 24, 0, 5)));
}

TEST_F(GoldenReport, ElementsFromThePrecedingYear) {
  records::ElementRecord e = lowOrbit();
  e.epochYear = 89;
  e.epochDay = 362.5;
  std::string bytes = report(e, entries(1990, 1, 2, 0, 0, 12, 0, 2));
  expectGolden("preceding_year.TXT", bytes);
  // day 2 of 1990 on the scale of 1989 is day 367, still dated 2 January 1990
  EXPECT_NE(bytes.find("- - DAY No. 367 - - -   2 . JANUARY 1990 - - -"), std::string::npos);
}

TEST_F(GoldenReport, SatelliteThatNeverRises) {
  std::string bytes = report(equatorial(), entries(1990, 4, 15, 0, 0, 24, 0, 10));
  expectGolden("never_rises.TXT", bytes);
  EXPECT_EQ(countOf(bytes, "Page  "), 0);
  std::size_t table = bytes.find("Freq.,MHz");
  ASSERT_NE(table, std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.find("\r\n", table) + 2), "\n\n\n\n\r\n")
      << "only the closing page break follows the parameter table";
}

TEST_F(GoldenReport, SpanShorterThanOneStep) {
  // 2 minutes of span at 5-minute steps: exactly one point, at start + 5 min
  std::string bytes = report(lowOrbit(), entries(1990, 4, 15, 9, 0, 0, 2, 5, -90));
  expectGolden("span_below_step.TXT", bytes);
  EXPECT_EQ(countOf(bytes, "\r\n0905:00") + countOf(bytes, "\r\n0904:59"), 1);
  EXPECT_EQ(countOf(bytes, "- - - ORBIT  No."), 1);
}

// The data rows of a report, in order.
std::vector<std::string> dataRows(const std::string& bytes) {
  std::vector<std::string> rows;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows.push_back(line);
  return rows;
}

TEST_F(GoldenReport, SecondRequestInTheSameProgramRun) {
  // every point of the second request is written (minimum elevation -90)
  const prediction::RequestEntries secondRequest = entries(1990, 4, 16, 6, 0, 1, 0, 2, -90);
  report(lowOrbit(), entries(1990, 4, 15, 0, 0, 24, 0, 1));
  int pagesBefore = static_cast<int>(v->page);
  ASSERT_GT(pagesBefore, 0);
  std::string second = report(lowOrbit(), secondRequest);
  expectGolden("second_request.TXT", second);
  // page numbers go on from the first report
  EXPECT_NE(second.find("Page   " + std::to_string(pagesBefore + 1) + " "), std::string::npos);
  EXPECT_EQ(second.find("Page   1 "), std::string::npos);

  // The same request as the first of a program run: only the first row's
  // Doppler differs, because the range-rate memory starts at 0 and 0.
  TearDown();
  SetUp();
  std::vector<std::string> fresh = dataRows(report(lowOrbit(), secondRequest));
  std::vector<std::string> continued = dataRows(second);
  ASSERT_EQ(fresh.size(), continued.size());
  ASSERT_GT(fresh.size(), 2u);
  EXPECT_NE(fresh[0].substr(21, 5), continued[0].substr(21, 5)) << fresh[0] << "\n" << continued[0];
  EXPECT_EQ(fresh[0].substr(0, 21), continued[0].substr(0, 21));
  EXPECT_EQ(fresh[0].substr(26), continued[0].substr(26));
  for (std::size_t i = 1; i < fresh.size(); ++i) EXPECT_EQ(fresh[i], continued[i]);
}

TEST_F(GoldenReport, RunIntoTheNextYearDatesItsPagesInThatYear) {
  records::ElementRecord e = lowOrbit();
  e.epochDay = 360.25;
  std::string bytes = report(e, entries(1990, 12, 31, 0, 0, 48, 0, 2));
  expectGolden("into_next_year.TXT", bytes);
  EXPECT_NE(bytes.find(" 31 . DECEMBER 1990 - - -"), std::string::npos);
  EXPECT_NE(bytes.find("- - DAY No. 366 - - -   1 . JANUARY 1991 - - -"), std::string::npos);
}

// The year in each page header is the calendar year of that page's day,
// also where the two-digit years wrap from 99 to 00.
TEST_F(GoldenReport, PageHeadersDateTheirDayInItsOwnYear) {
  struct Case {
    float epochYear;
    double epochDay;
    float startYear, month, day;
    const char* header;  // the date part of the first page header
  };
  const std::vector<Case> cases = {
      {90, 100.5, 1990, 4, 15, "- - DAY No. 105 - - -   15 . APRIL 1990 - - -"},
      {89, 362.5, 1990, 1, 2, "- - DAY No. 367 - - -   2 . JANUARY 1990 - - -"},
      {99, 362.5, 2000, 1, 2, "- - DAY No. 367 - - -   2 . JANUARY 2000 - - -"},
      {99, 120.5, 2000, 3, 1, "- - DAY No. 426 - - -   1 . MARCH 2000 - - -"},
      {0, 30.5, 2000, 3, 1, "- - DAY No. 61 - - -   1 . MARCH 2000 - - -"},
      {3, 300.5, 2004, 2, 29, "- - DAY No. 425 - - -   29 . FEBRUARY 2004 - - -"},
  };
  for (const Case& c : cases) {
    records::ElementRecord e = lowOrbit();
    e.epochYear = c.epochYear;
    e.epochDay = c.epochDay;
    // every point written: one page for the day
    std::string bytes = report(e, entries(c.startYear, c.month, c.day, 6, 0, 1, 0, 30, -90));
    std::size_t at = bytes.find("- - DAY No.");
    ASSERT_NE(at, std::string::npos) << c.startYear;
    EXPECT_EQ(bytes.substr(at, bytes.find('\r', at) - at), c.header) << "epoch " << c.epochYear;
  }
}

TEST_F(GoldenReport, AFullDiskFallsToTheTrapWithCode61) {
  prediction::PredictionRequest r = prediction::requestFrom(entries(1990, 4, 15, 0, 0, 24, 0, 1));
  ASSERT_TRUE(engine::checkSiderealYears(v->siderealTable, r.year));
  v->catalogue.entries[0] = lowOrbit();
  v->catalogue.stopSlot = 2;
  prediction::OutputChannel ch = prediction::fileChannel(platform::createOutputFile("/dev/full"), 'C');
  try {
    prediction::runReport(*v, r, ch);
    ADD_FAILURE() << "a report on a full disk was taken as written";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kDiskFull);
  }
  EXPECT_FALSE(ch.open);
  EXPECT_LT(ch.file.fd, 0) << "the file is released";
}

struct ProgressCase {
  double epochShift;  // epoch from the preceding year: days on its scale
  const char* start;
  const char* end;
};

TEST_F(GoldenReport, AFileRunShowsItsProgressOnTheScaleOfTheElements) {
  const std::vector<ProgressCase> cases = {
      {0, "START CALCULATION AT DAY  105.0000000", "  END CALCULATION AT DAY  105.5000000"},
      {365, "START CALCULATION AT DAY  470.0000000", "  END CALCULATION AT DAY  470.5000000"},
  };
  for (const ProgressCase& c : cases) {
    records::ElementRecord e = lowOrbit();
    if (c.epochShift > 0) {
      e.epochYear = 89;
      e.epochDay = 362.5;
    }
    report(e, entries(1990, 4, 15, 0, 0, 12, 0, 10));
    const platform::TextScreen& s = h->pc.screen;
    EXPECT_EQ(platform::rowText(s, 21).substr(32, 37), c.start);
    EXPECT_EQ(platform::rowText(s, 22).substr(32, 37), c.end);
    // the last instant computed is the first one at or past the end
    EXPECT_EQ(platform::rowText(s, 23).substr(32, 26), "  NOW CALCULATING AT DAY  ");
    double now = std::stod(platform::rowText(s, 23).substr(58, 11));
    // (here one step past it: the running sum of 72 steps falls short of the end)
    EXPECT_GE(now, 105.5 + c.epochShift - 1e-7) << platform::screenDump(s);
    EXPECT_LT(now, 105.5 + c.epochShift + 10.0 / 1440.0 + 1e-7) << platform::screenDump(s);
  }
}

TEST_F(GoldenReport, AScreenRunShowsNoProgressLines) {
  prediction::PredictionRequest r = prediction::requestFrom(entries(1990, 4, 15, 0, 0, 1, 0, 10));
  ASSERT_TRUE(engine::checkSiderealYears(v->siderealTable, r.year));
  v->catalogue.entries[0] = equatorial();
  v->catalogue.stopSlot = 2;
  prediction::OutputChannel ch = prediction::screenChannel();
  ch.pageBreak = prediction::kFourLineFeeds;  // as the dialogue sets it for the screen
  prediction::runReport(*v, r, ch);
  EXPECT_EQ(platform::screenDump(h->pc.screen).find("CALCULATION AT DAY"), std::string::npos);
  EXPECT_NE(platform::screenDump(h->pc.screen).find("ORBIT DATA for   EQUATOR-1"), std::string::npos)
      << platform::screenDump(h->pc.screen);
}

}  // namespace
