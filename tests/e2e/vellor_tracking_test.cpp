// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time tracking as a user meets it: vellor in an 80 x 25 terminal (a
// private tmux server) in a fresh folder with the sample files. R, a date
// of the sample elements' year, Enter for the time; the TABLE lists the
// satellites, F9 shows the world map, F9 goes back, Esc leads to the menu
// and Esc ends the program with status 0.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

bool hasBraille(const std::string& s) {
  // U+2801-U+28FF in UTF-8: E2 A0 81 ... E2 A3 BF.
  for (std::size_t i = 0; i + 2 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xE2 && (static_cast<unsigned char>(s[i + 1]) & 0xFC) == 0xA0) return true;
  return false;
}

TEST(TrackingRoad, TableMapAndBackInATerminal) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed: tracking is not tested in a terminal";
  test_support::TempFolder dir;
  const fs::path sample = fs::path(SOURCE_DIR) / "sample";
  for (const char* name : {"SATKEPN.DAT", "SATBODN.DAT", "SATMAP.DAT"}) fs::copy_file(sample / name, dir.path / name);

  const test_support::TmuxSession t("'" + std::string(VELLOR_PATH) + "'; echo $? > vellor.status; sleep 60",
                                    {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir.path});
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.type("R");
  // The screen is read once all of it has been drawn: the presenter shows
  // a polling program every 40 ms, and tmux may take a redraw in parts.
  ASSERT_TRUE(t.waitForText("ENTER NEW UTC-DATE")) << t.screen();
  EXPECT_TRUE(t.waitForText("UTC DATE  = ")) << t.screen();
  t.type("01-06-18");
  t.press("Enter");
  ASSERT_TRUE(t.waitForText("ENTER NEW UTC-TIME")) << t.screen();
  t.press("Enter");

  ASSERT_TRUE(t.waitForText("REALTIME SATELLITE TRACKING")) << t.screen();
  ASSERT_TRUE(t.waitForText("COORDINATES ON 01.06.2018")) << t.screen();
  // The lines come one satellite after the other, each shown as soon as it
  // is computed: the table is looked at once every name stands in it.
  const std::array<const char*, 6> names{"FO-29", "NOAA_15", "ISS", "SO-50", "METEOR-M2", "AO-91"};
  ASSERT_TRUE(t.waitFor([&] {
    const std::string s = t.screen();
    for (const char* name : names)
      if (s.find(name) == std::string::npos) return false;
    return true;
  })) << t.screen();
  const std::string table = t.screen();
  for (const char* name : names) EXPECT_NE(table.find(name), std::string::npos) << name << "\n" << table;
  EXPECT_NE(table.find("ESC = END"), std::string::npos) << table;

  t.press("F9");
  ASSERT_TRUE(t.waitFor([&] {
    const std::string s = t.screen();
    return s.find("[ESC]=END     [F7]=SPEED 3     [F8]=BEEP ON      [F9]=LISTING    [F10]=SINGLESAT") !=
               std::string::npos &&
           hasBraille(s);
  })) << t.screen();
  EXPECT_TRUE(t.waitForText("Calculated for")) << t.screen();

  t.press("F9");
  ASSERT_TRUE(t.waitForText("REALTIME SATELLITE TRACKING")) << t.screen();
  // The title may be drawn before the map's rows are cleared below it.
  t.waitFor([&] { return !hasBraille(t.screen()); });
  EXPECT_FALSE(hasBraille(t.screen())) << t.screen();

  t.press("Escape");
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.press("Escape");
  EXPECT_EQ(t.waitForFile(dir.path / "vellor.status"), "0\n") << t.screen();
}

}  // namespace
