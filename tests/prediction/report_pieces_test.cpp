// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a report: the time field, the data row with its masks,
// the calendar year of a page, the two-digit year, the printer's verdict
// and the channels' bytes and columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/screen.h"
#include "prediction/output_channel.h"
#include "prediction/printer_check.h"
#include "prediction/report.h"
#include "prediction/request.h"

namespace {

using prediction::ChannelKind;

TEST(ReportTimeField, FloorsTheSecondsOfTheDayFraction) {
  struct Case {
    double T;
    float day;
    const char* want;
  };
  const std::vector<Case> cases = {
      {105.0, 105, "0000:00"},
      {105.5, 105, "1200:00"},
      {1.75, 1, "1800:00"},
      {1.0 + 86399.0 / 86400.0, 1, "2359:59"},
      {470.25, 470, "0600:00"},
      // 01:01:01 on the epoch scale: the difference T - day falls short of
      // 3661 seconds by a rounding, and the floor shows one second early
      {470.0 + 3661.0 / 86400.0, 470, "0101:00"},
      // the start of 15 April 1990, 12 h 30 min as the dialogue sums it:
      // the running sum lies just below 12:30:00, so the floor shows 29:59
      {105.0 + 12.0 / 24.0 + 30.0 / 1440.0, 105, "1229:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(prediction::timeOfDayField(c.T, c.day), c.want) << "T = " << c.T;
}

engine::TrackPoint point(float az, float el, float doppler) {
  engine::TrackPoint p;
  p.azimuth = az;
  p.elevation = el;
  p.doppler = doppler;
  p.range = 1234.4f;
  p.height = 812.6f;
  p.latitude = -45.25f;
  p.longitude = 359.96f;
  p.phase = 7;
  return p;
}

TEST(ReportDataRow, FillsTheColumnsOfTheSixtyThreeCharacterRow) {
  struct Case {
    engine::TrackPoint p;
    const char* want;
  };
  const std::vector<Case> cases = {
      {point(123.4f, 5.5f, -3456.4f), "1200:00   123     6  -3456     1234      813  -45.3  360.0    7"},
      // 359.6 degrees of azimuth shows as 360, an elevation of -2.4 as -2
      {point(359.6f, -2.4f, 0.0f), "1200:00   360    -2      0     1234      813  -45.3  360.0    7"},
      // +10000 Hz fits the five places; a minus takes one, so -10000 overflows
      {point(10.0f, 10.0f, 10000.0f), "1200:00    10    10  10000     1234      813  -45.3  360.0    7"},
      {point(10.0f, 10.0f, -10000.0f), "1200:00    10    10  %-10000     1234      813  -45.3  360.0    7"},
      {point(10.0f, 10.0f, -9999.0f), "1200:00    10    10  -9999     1234      813  -45.3  360.0    7"},
  };
  for (const Case& c : cases) EXPECT_EQ(prediction::dataRow(90.5, 90, c.p), c.want);
  EXPECT_EQ(prediction::dataRow(90.5, 90, cases[0].p).size(), 63u);
}

TEST(ReportPageYear, FollowsTheCalendarWalkIntoTheNextYear) {
  struct Case {
    float day, epochYear, want;
  };
  const std::vector<Case> cases = {
      {1, 90, 90},   {365, 90, 90}, {366, 90, 91}, {366, 92, 92},
      {367, 92, 93}, {470, 89, 90}, {730, 90, 91}, {731, 90, 92},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prediction::yearOfWalk(c.day, c.epochYear), c.want) << "day " << c.day << " of " << c.epochYear;
}

TEST(RequestFrom, BuildsTheDayNumbersAndTheStartLabel) {
  prediction::RequestEntries in;
  in.startYear = 1990;
  in.month = 4;
  in.day = 15;
  in.hour = 12;
  in.minute = 30;
  in.spanHours = 24;
  in.stepMinutes = 5;
  in.satellite = 3;
  prediction::PredictionRequest r = prediction::requestFrom(in);
  EXPECT_EQ(r.year, 90);
  EXPECT_EQ(r.startLabel, "90/04/15 at 1230:00 H");
  EXPECT_NEAR(r.startDay, 105.5208333, 1e-7);
  EXPECT_NEAR(r.endDay, 106.5208333, 1e-7);
  EXPECT_DOUBLE_EQ(r.stepDays, 5.0 / 1440.0);
  EXPECT_EQ(r.satellite, 3);
}

TEST(PrinterVerdict, NamesTheCauseOfEveryMaskedStatus) {
  struct Case {
    bool present;
    int status;
    bool ready;
    const char* message;
  };
  const std::vector<Case> cases = {
      {true, 192, true, "O.K. PRINTER READY"},
      {true, 192 | 0x1F, true, "O.K. PRINTER READY"},  // bits 4-0 never count
      {true, 64, false, "PRINTER NOT READY ! "},
      {true, 64 | 0x18, false, "PRINTER NOT READY ! "},
      {true, 96, false, "NO PAPER ! "},
      {true, 128, false, "PRINTER IS NOT SWITCHED ON ! "},
      {true, 224, false, "PRINTER IS NOT SWITCHED ON ! "},
      {true, 224 | 0x07, false, "PRINTER IS NOT SWITCHED ON ! "},
      {true, 0, false, "PRINTER NOT READY ! "},
      {true, 32, false, "NO PAPER ! "},
      {true, 160, false, "PRINTER IS NOT SWITCHED ON ! "},
      {false, 192, false, "THERE IS NO PRINTER ADAPTER INSTALLED."},
  };
  for (const Case& c : cases) {
    std::string message = "from an earlier check";
    platform::PrinterPort port{c.present, static_cast<std::uint8_t>(c.status), "lpt1"};
    EXPECT_EQ(prediction::printerVerdict(port, message), c.ready) << c.status;
    EXPECT_EQ(message, c.message) << c.status;
  }
}

struct Channels : ::testing::Test {
  platform::HeadlessPc h{std::filesystem::temp_directory_path()};
  platform::Pc& pc = h.pc;
};

TEST_F(Channels, TabCountsTheChannelsOwnColumn) {
  prediction::OutputChannel ch = prediction::printerChannel(nullptr);
  prediction::writeText(pc, ch, "Parameter");
  prediction::tabTo(pc, ch, 20);
  prediction::writeText(pc, ch, "Reference");
  prediction::tabTo(pc, ch, 20);  // already past: next row, column 20
  prediction::writeText(pc, ch, "x");
  prediction::tabTo(pc, ch, 22);  // exactly one blank
  prediction::writeText(pc, ch, std::string(prediction::kFourLineFeeds) + "y");
  prediction::tabTo(pc, ch, 3);  // a line feed starts the row again
  EXPECT_EQ(ch.pending, "Parameter          Reference\r\n" + std::string(19, ' ') + "x " + "\n\n\n\ny ");
  EXPECT_EQ(pc.screen.cursorRow, 1) << "the printer channel never writes to the screen";
}

TEST_F(Channels, TheScreenStreamActsOnLineEndsAndBell) {
  prediction::OutputChannel ch = prediction::screenChannel();
  platform::locate(pc.screen, 5, 1);
  prediction::writeLine(pc, ch, "ab");
  prediction::writeText(pc, ch, std::string(prediction::kFourLineFeeds) + "cd");
  prediction::tabTo(pc, ch, 10);
  prediction::writeText(pc, ch, "e\a");
  EXPECT_EQ(platform::rowText(pc.screen, 5).substr(0, 3), "ab ");
  EXPECT_EQ(platform::rowText(pc.screen, 10).substr(0, 11), "cd       e ");
  EXPECT_EQ(pc.screen.cursorRow, 10);
  EXPECT_EQ(pc.screen.cursorCol, 11);
  ASSERT_FALSE(pc.speaker.log.empty());
  EXPECT_TRUE(pc.speaker.log.back().standardBeep);
}

// Day numbers far beyond any span (a step of 1e15 minutes once made one):
// the walk ends, and agrees with a year-by-year walk where both can go.
TEST(ReportPageYear, EndsForEveryDayNumber) {
  auto plainWalk = [](float day, float year) {
    double d = day;
    float y = year;
    for (;;) {
      double length = std::fmod(y, 4.0f) == 0 ? 366 : 365;
      if (d <= length) return y;
      d -= length;
      y += 1;
    }
  };
  for (float day : {1000.0f, 1461.0f, 1462.0f, 2922.0f, 36525.0f, 100000.0f, 1234567.0f})
    for (float year : {89.0f, 90.0f, 92.0f, 99.0f})
      EXPECT_EQ(prediction::yearOfWalk(day, year), plainWalk(day, year)) << "day " << day << " of " << year;
  for (float day : {6.9e11f, 1e16f, 1e20f, 3e38f, 3.4e38f, 1.0115893622291078e+37f,
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    EXPECT_TRUE(std::isfinite(prediction::yearOfWalk(day, 90)) || !std::isfinite(day)) << day;
}

}  // namespace
