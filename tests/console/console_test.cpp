// SPDX-License-Identifier: GPL-3.0-or-later
// The console pieces on the headless PC: keys from a script, virtual time,
// assertions on the cells, the cursor and the tone log.
#include "console/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/headless.h"

namespace {

using platform::extendedKey;
using platform::HeadlessPc;
using platform::Key;
using platform::Tone;
namespace scan = platform::scan;

struct Console : ::testing::Test {
  HeadlessPc h{std::filesystem::temp_directory_path()};
  platform::Pc& pc = h.pc;

  std::string row(int r) {
    std::string s = platform::rowText(pc.screen, r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void expectCursor(int r, int c) {
    EXPECT_EQ(pc.screen.cursorRow, r) << platform::screenDump(pc.screen);
    EXPECT_EQ(pc.screen.cursorCol, c) << platform::screenDump(pc.screen);
  }
};

// --- single-key choice ---

TEST_F(Console, ChooseKeyAnswersThePositionInTheAllowedText) {
  struct Case {
    Key key;
    int want;
  };
  const std::vector<Case> cases = {
      {platform::asciiKey('Y'), 1},  {platform::asciiKey('y'), 2},
      {platform::asciiKey('N'), 3},  {platform::asciiKey('n'), 4},
      {platform::asciiKey('x'), 0},  {platform::asciiKey('\r'), 0},
      {extendedKey(scan::kUp), 0},   {extendedKey(scan::kF1), 0},
      {extendedKey(scan::kLeft), 0},  // scan 75 is 'K': an extended key never matches
  };
  platform::locate(pc.screen, 10, 20);
  for (const Case& c : cases) {
    h.press(c.key);
    EXPECT_EQ(console::chooseKey(pc, "YyNnK"), c.want) << "code " << int(c.key.code) << " scan " << int(c.key.scan);
  }
  expectCursor(10, 20);
  EXPECT_EQ(row(10), "") << "nothing is echoed";
}

TEST_F(Console, ChooseKeyFindsEscInTheMenuText) {
  h.type("\x1b");
  EXPECT_EQ(console::chooseKey(pc, "PpRrUuGg\x1b"), 9);
}

// --- line entry ---

TEST_F(Console, QuestionFormAndStayOnLineForm) {
  h.type("42\r");
  EXPECT_EQ(console::enterText(pc, "WHICH SATELLITE ", {.question = true}), "42");
  EXPECT_EQ(row(1), "WHICH SATELLITE ? 42");
  expectCursor(2, 1);

  h.type("5\r");
  EXPECT_EQ(console::enterSingle(pc, "Timestep    in Min.  = ", {.stayOnLine = true}), 5.0f);
  EXPECT_EQ(row(2), "Timestep    in Min.  = 5");
  expectCursor(2, 25);
}

TEST_F(Console, CursorShownWhileTypingAndRestoredAfter) {
  platform::showCursor(pc.screen, false);
  h.type("\r");
  console::enterText(pc, "", {});
  EXPECT_FALSE(pc.screen.cursorVisible);
}

TEST_F(Console, NumberWithACommaIsRefusedAndAskedAgain) {
  h.type("12,5\r7\r");
  EXPECT_EQ(console::enterInteger(pc, "N", {.question = true}), 7);
  EXPECT_EQ(row(1), "N? 12,5");
  EXPECT_EQ(row(2), "Redo from start");
  EXPECT_EQ(row(3), "N? 7");
  expectCursor(4, 1);
}

TEST_F(Console, RefusalInTheStayOnLineFormStartsOnANewRow) {
  h.type("abc\r3\r");
  EXPECT_EQ(console::enterDouble(pc, "X= ", {.stayOnLine = true}), 3.0);
  EXPECT_EQ(row(1), "X= abc");
  EXPECT_EQ(row(2), "Redo from start");
  EXPECT_EQ(row(3), "X= 3");
  expectCursor(3, 5);
}

TEST_F(Console, IntegerBeyondSixteenBitsIsAnOverflow) {
  h.type("40000\r-5\r");
  EXPECT_EQ(console::enterInteger(pc, "", {.question = true}), -5);
  EXPECT_EQ(row(1), "? 40000");
  EXPECT_EQ(row(2), "Overflow");
  EXPECT_EQ(row(3), "Redo from start");
  EXPECT_EQ(row(4), "? -5");
}

TEST_F(Console, EmptyNumberEntriesAreZero) {
  h.type("\r   \r\r");
  EXPECT_EQ(console::enterInteger(pc, "", {}), 0);
  EXPECT_EQ(console::enterSingle(pc, "", {}), 0.0f);
  EXPECT_EQ(console::enterDouble(pc, "", {}), 0.0);
}

struct EntryCase {
  const char* typed;
  double want;
  int refusals;  // "Redo from start" rows before the entry was taken
};

// Each typed line ends with Enter; a refused line is followed by "0".
int refusalsOnScreen(platform::Pc& pc) {
  int n = 0;
  for (int r = 1; r <= platform::kTextRows; ++r)
    if (platform::rowText(pc.screen, r).rfind("Redo from start", 0) == 0) ++n;
  return n;
}

TEST(LineEntry, IntegerEntries) {
  const std::vector<EntryCase> cases = {
      {" 12 ", 12, 0}, {"+5", 5, 0},     {"-32768", -32768, 0}, {"32767.4", 32767, 0}, {"12.5", 12, 0},
      {"13.5", 14, 0}, {"1E3", 1000, 0}, {"32767.5", 0, 1},     {"-32769", 0, 1},      {"1 2", 0, 1},
      {"x", 0, 1},     {".", 0, 1},      {"12,5", 0, 1},        {"5x", 0, 1},
  };
  for (const EntryCase& c : cases) {
    HeadlessPc h{std::filesystem::temp_directory_path()};
    h.type(std::string(c.typed) + "\r");
    if (c.refusals) h.type("0\r");
    EXPECT_EQ(console::enterInteger(h.pc, "", {}), c.want) << '"' << c.typed << '"';
    EXPECT_EQ(refusalsOnScreen(h.pc), c.refusals) << '"' << c.typed << '"';
  }
}

TEST(LineEntry, RealEntries) {
  const std::vector<EntryCase> cases = {
      {"1.5", 1.5, 0}, {" -0.25 ", -0.25, 0}, {"1D2", 100, 0}, {"2.5e-3", 0.0025, 0}, {".5", 0.5, 0},
      {"7.", 7, 0},    {"1e39", 0, 1},        {"abc", 0, 1},   {"1.2.3", 0, 1},       {"--1", 0, 1},
  };
  for (const EntryCase& c : cases) {
    HeadlessPc h{std::filesystem::temp_directory_path()};
    h.type(std::string(c.typed) + "\r");
    if (c.refusals) h.type("0\r");
    EXPECT_EQ(console::enterSingle(h.pc, "", {}), static_cast<float>(c.want)) << c.typed;
    EXPECT_EQ(refusalsOnScreen(h.pc), c.refusals) << c.typed;
  }
  HeadlessPc h{std::filesystem::temp_directory_path()};
  h.type("105.52083333333333\r1e39\r");
  EXPECT_EQ(console::enterDouble(h.pc, "", {}), 105.52083333333333);
  EXPECT_EQ(console::enterDouble(h.pc, "", {}), 1e39) << "a double holds what a single cannot";
}

TEST(LineEntry, TextEntries) {
  struct TextCase {
    const char* typed;
    const char* want;
    int refusals;
  };
  const std::vector<TextCase> cases = {
      {"  AO-13  ", "AO-13", 0},
      {"", "", 0},
      {"\"  a, b  \"", "  a, b  ", 0},  // quoted: blanks and commas kept
      {"  \"x\"  ", "x", 0},
      {"\"open", "open", 0},  // an unclosed quote runs to the line end
      {"it\"s", "it\"s", 0},  // a quote inside the text is text
      {"a,b", "", 1},
      {"\"ab\"c", "", 1},
  };
  for (const TextCase& c : cases) {
    HeadlessPc h{std::filesystem::temp_directory_path()};
    h.type(std::string(c.typed) + "\r");
    if (c.refusals) h.type("\r");
    EXPECT_EQ(console::enterText(h.pc, "", {}), c.want) << c.typed;
    EXPECT_EQ(refusalsOnScreen(h.pc), c.refusals) << c.typed;
  }
}

TEST_F(Console, BackspaceRemovesTheLastCharacterAndItsCell) {
  h.type("\b\babc\b\bd\r");
  EXPECT_EQ(console::enterText(pc, "NAME", {.question = true}), "ad");
  EXPECT_EQ(row(1), "NAME? ad") << "the prompt is never erased";
}

TEST_F(Console, ExtendedAndControlKeysAreIgnored) {
  h.type("1");
  h.press(extendedKey(scan::kF1));
  h.press(extendedKey(scan::kLeft));
  h.type("\x1b\t2\r");
  EXPECT_EQ(console::enterInteger(pc, "", {}), 12);
  EXPECT_EQ(row(1), "12");
}

TEST_F(Console, BackspaceAfterTheLineScrolled) {
  platform::printText(pc.screen, "top");
  platform::locate(pc.screen, 24, 75);
  h.type("abcdefgh\b\b\b\bX\r");  // "abcdef" reaches column 80 and scrolls
  EXPECT_EQ(console::enterText(pc, "", {.stayOnLine = true}), "abcdX");
  EXPECT_EQ(row(23), std::string(74, ' ') + "abcdX");
  EXPECT_EQ(row(24), "");
  expectCursor(23, 80);
}

TEST_F(Console, LineIsLimitedTo255Characters) {
  h.type(std::string(300, 'a') + "\r");
  EXPECT_EQ(console::enterText(pc, "", {}).size(), 255u);
}

// --- valueOf and the two-digit field ---

TEST(ValueOf, LongestLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  };
  const std::vector<Case> cases = {
      {"12.5 km", 12.5}, {"12,5", 12}, {"abc", 0}, {"", 0},   {"   -3.25", -3.25}, {"1E3x", 1000}, {"1D2", 100},
      {".5", 0.5},       {"-", 0},     {"+7", 7},  {"1e", 1}, {"1e-2", 0.01},      {"- 5", 0},     {"48.5N", 48.5},
  };
  for (const Case& c : cases) EXPECT_EQ(console::valueOf(c.text), c.want) << '"' << c.text << '"';
}

TEST(ValueOf, NumberBeyondTheRealsIsAnOverflow) {
  try {
    console::valueOf("1e400");
    FAIL() << "no error raised";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kOverflow);
  }
}

TEST(TwoDigits, TensAndUnits) {
  struct Case {
    double x;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{{0, "00"}, {9, "09"}, {5, "05"}, {10, "10"}, {47, "47"}, {99, "99"}})
    EXPECT_EQ(console::twoDigits(c.x), c.want) << c.x;
}

// --- pauses ---

TEST_F(Console, PauseCutShortLeavesTheKeyForTheNextPrompt) {
  h.idle(500);
  h.type("n");
  const auto start = h.monotonicMs;
  console::pauseSeconds(pc, 3);
  EXPECT_LT(h.monotonicMs - start, 3000);
  EXPECT_EQ(console::chooseKey(pc, "YyNn"), 4);
}

TEST_F(Console, PauseWithoutAKeyLastsItsSeconds) {
  h.idle(10000);
  const auto start = h.monotonicMs;
  console::pauseSeconds(pc, 3);
  EXPECT_GE(h.monotonicMs - start, 3000);
  EXPECT_LT(h.monotonicMs - start, 3100);
}

// --- sounds ---

std::vector<Tone> tones(std::initializer_list<std::pair<double, double>> list) {
  std::vector<Tone> out;
  for (auto [hz, ticks] : list) out.push_back(Tone{hz, ticks, false, false});
  return out;
}

TEST_F(Console, MenuChimeAndErrorBeepTones) {
  console::menuChime(pc);
  EXPECT_EQ(pc.speaker.log, tones({{990, 3}, {32000, 1}, {990, 1}, {32000, 1}, {990, 4}}));

  pc.speaker.log.clear();
  console::errorBeep(pc);
  std::vector<Tone> want;
  for (int i = 0; i < 8; ++i)
    for (const Tone& t : tones({{990, 1}, {32000, 1}})) want.push_back(t);
  EXPECT_EQ(pc.speaker.log, want);
  EXPECT_EQ(h.bells, 1) << "without a sound device the error beep rings the bell once";
}

TEST_F(Console, PastedLineArrivesWholeThroughTheSmallBuffer) {
  // 25 keys at once, as a paste delivers them: the 15-key buffer takes
  // them in turn from the waiting queue, none is lost.
  for (char c : std::string("Location twenty-five chars\r"))
    platform::keyFromUser(pc, platform::asciiKey(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(console::enterText(pc, "WHERE", {}), "Location twenty-five chars");
  EXPECT_EQ(h.bells, 0);
}

// --- footer and output ---

TEST_F(Console, FooterFillsRows23To25WithoutScrolling) {
  platform::printText(pc.screen, "first row");
  platform::setColor(pc.screen, 14, 1);
  console::drawFooter(pc);
  EXPECT_EQ(row(1), "first row");
  EXPECT_NE(row(23).find("VELLOR"), std::string::npos);
  for (int r = 23; r <= 25; ++r) {
    EXPECT_NE(platform::rowText(pc.screen, r).substr(4, 71).find_first_not_of(' '), std::string::npos);
    for (int c = 5; c <= 75; ++c) {
      EXPECT_EQ(platform::foregroundAt(pc.screen, r, c), 1) << r << "," << c;
      EXPECT_EQ(platform::backgroundAt(pc.screen, r, c), 2) << r << "," << c;
    }
    EXPECT_EQ(platform::backgroundAt(pc.screen, r, 4), 0);
    EXPECT_EQ(platform::backgroundAt(pc.screen, r, 76), 0);
  }
  EXPECT_EQ(pc.screen.foreground, 1);
  EXPECT_EQ(pc.screen.background, 2);
  expectCursor(25, 76);

  platform::setColor(pc.screen, 14, 1);
  console::drawFooterInCurrentColour(pc);
  EXPECT_EQ(platform::foregroundAt(pc.screen, 24, 10), 14);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 24, 10), 1);
}

TEST_F(Console, FreeNumbersZonesAndTab) {
  console::printFree(pc, console::single(180));
  console::nextPrintZone(pc);
  console::printFree(pc, console::single(53));
  EXPECT_EQ(row(1), " 180           53");  // the code's blank in column 15
  expectCursor(1, 19);

  console::tabTo(pc, 30);
  console::print(pc, "A");
  console::tabTo(pc, 10);  // already past: column 10 of the next row
  console::print(pc, "B");
  EXPECT_EQ(row(1), " 180           53            A");
  EXPECT_EQ(row(2), "         B");

  platform::locate(pc.screen, 3, 75);
  console::nextPrintZone(pc);  // no zone left on the row
  expectCursor(4, 1);

  platform::locate(pc.screen, 5, 77);
  console::printFree(pc, console::single(-1.5f));  // "-1.5 " would not fit: a new row
  EXPECT_EQ(row(6), "-1.5");
}

TEST_F(Console, PrintUsingAtAPosition) {
  platform::locate(pc.screen, 7, 22);
  console::printUsing(pc, "HEIGHT above sealevel      :  #####", {console::dbl(987.6)});
  EXPECT_EQ(row(7), std::string(21, ' ') + "HEIGHT above sealevel      :    988");
  console::printAt(pc, 8, 22, "x");
  expectCursor(8, 23);
}

}  // namespace
