// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock: civil conversion, DATE$ and TIME$ setting through the offset.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless.h"

namespace platform {
namespace {

TEST(Clock, CivilConversionRoundTrips) {
  const CivilTime cases[] = {
      {1970, 1, 1, 0, 0, 0, 0},      {1990, 4, 15, 12, 30, 0, 0}, {1992, 2, 29, 23, 59, 59, 999},
      {1999, 12, 31, 23, 59, 59, 0}, {2000, 2, 29, 6, 0, 0, 0},   {1969, 12, 31, 23, 0, 0, 500},
      {2099, 12, 31, 0, 0, 0, 0},
  };
  for (const CivilTime& t : cases) {
    const CivilTime back = civilFromUnixMs(unixMsFromCivil(t));
    EXPECT_EQ(back.year, t.year);
    EXPECT_EQ(back.month, t.month);
    EXPECT_EQ(back.day, t.day);
    EXPECT_EQ(back.hour, t.hour);
    EXPECT_EQ(back.minute, t.minute);
    EXPECT_EQ(back.second, t.second);
    EXPECT_EQ(back.millisecond, t.millisecond);
  }
  EXPECT_EQ(unixMsFromCivil({1990, 4, 15, 12, 30, 0, 0}), 640182600000LL);
}

struct ClockFixture : ::testing::Test {
  HeadlessPc h{std::filesystem::temp_directory_path()};
};

TEST_F(ClockFixture, DefaultsAndStrings) {
  EXPECT_EQ(dateString(h.pc), "04-15-1990");
  EXPECT_EQ(timeString(h.pc), "12:30:00");
  h.idle(61500);
  sleepMs(h.pc, 61500);
  EXPECT_EQ(timeString(h.pc), "12:31:01");
}

struct DateCase {
  const char* text;
  bool accepted;
  const char* dateAfter;  // DATE$ afterwards
};

TEST_F(ClockFixture, SettingTheDate) {
  const DateCase cases[] = {
      {"04-25-90", true, "04-25-1990"},    {"12-31-1999", true, "12-31-1999"}, {"02-29-92", true, "02-29-1992"},
      {"4/5/90", true, "04-05-1990"},      {"01-01-80", true, "01-01-1980"},   {"01-01-2099", true, "01-01-2099"},
      {"01-01-79", false, "04-15-1990"},  // would mean 1979, before the DOS clock
      {"01-01-2100", false, "04-15-1990"}, {"02-29-90", false, "04-15-1990"},  {"13-01-90", false, "04-15-1990"},
      {"00-10-90", false, "04-15-1990"},   {"04-31-90", false, "04-15-1990"},  {"25-04-90", false, "04-15-1990"},
      {"", false, "04-15-1990"},           {"04-25", false, "04-15-1990"},     {"04-25-990", false, "04-15-1990"},
      {"04-25-90x", false, "04-15-1990"},  {"-4-25-90", false, "04-15-1990"},  {"004-25-90", false, "04-15-1990"},
      {"04-25-90-1", false, "04-15-1990"}, {"04 25 90", false, "04-15-1990"},
  };
  for (const DateCase& c : cases) {
    h.pc.clock.offsetMs = 0;
    EXPECT_EQ(setPcDate(h.pc, c.text), c.accepted) << c.text;
    EXPECT_EQ(dateString(h.pc), c.dateAfter) << c.text;
    EXPECT_EQ(timeString(h.pc), "12:30:00") << c.text << ": the time of day stays";
  }
}

struct TimeCase {
  const char* text;
  bool accepted;
  const char* timeAfter;
};

TEST_F(ClockFixture, SettingTheTime) {
  const TimeCase cases[] = {
      {"23:59:59", true, "23:59:59"},     {"00:00:00", true, "00:00:00"},  {"7:05:09", true, "07:05:09"},
      {"14", true, "14:00:00"},           {"14:10", true, "14:10:00"},     {"24:00:00", false, "12:30:00"},
      {"12:60:00", false, "12:30:00"},    {"12:00:60", false, "12:30:00"}, {"", false, "12:30:00"},
      {"12:00:00:00", false, "12:30:00"}, {"12::00", false, "12:30:00"},   {"ab:cd:ef", false, "12:30:00"},
      {"123:00:00", false, "12:30:00"},
  };
  for (const TimeCase& c : cases) {
    h.pc.clock.offsetMs = 0;
    EXPECT_EQ(setPcTime(h.pc, c.text), c.accepted) << c.text;
    EXPECT_EQ(timeString(h.pc), c.timeAfter) << c.text;
    EXPECT_EQ(dateString(h.pc), "04-15-1990") << c.text << ": the date stays";
  }
}

TEST_F(ClockFixture, SettingChangesOnlyTheOffsetAndTheClockRunsOn) {
  const std::int64_t hostBefore = h.utcMs;
  h.utcMs += 250;  // the host clock is at 12:30:00.250
  ASSERT_TRUE(setPcDate(h.pc, "12-31-1999"));
  ASSERT_TRUE(setPcTime(h.pc, "23:59:59"));
  EXPECT_EQ(h.utcMs, hostBefore + 250);
  EXPECT_EQ(pcClockNow(h.pc).millisecond, 0);  // the hundredths start again
  h.idle(1000);
  sleepMs(h.pc, 1000);
  EXPECT_EQ(dateString(h.pc), "01-01-2000");
  EXPECT_EQ(timeString(h.pc), "00:00:00");
}

TEST_F(ClockFixture, SettingTheDateKeepsTheFractionOfTheSecond) {
  h.utcMs += 400;
  ASSERT_TRUE(setPcDate(h.pc, "01-02-90"));
  EXPECT_EQ(pcClockNow(h.pc).millisecond, 400);
}

}  // namespace
}  // namespace platform
