// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen model: cursor movement, wrap, scroll, colours, CLS.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/screen.h"

namespace platform {
namespace {

struct ScreenFixture : ::testing::Test {
  TextScreen s;
  void SetUp() override { initTextScreen(s); }
  // Writes "r<row>" at column 1 of every row, to follow rows when scrolling.
  void labelRows() {
    for (int row = 1; row <= kTextRows; ++row) {
      locate(s, row, 1);
      printText(s, "r" + std::to_string(row));
    }
  }
  std::string trimmedRow(int row) {
    std::string t = rowText(s, row);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
};

TEST_F(ScreenFixture, InitialScreenIsBlankGreyOnBlackWithCursorHome) {
  for (int row : {1, 13, 25})
    for (int col : {1, 40, 80}) {
      EXPECT_EQ(charAt(s, row, col), ' ');
      EXPECT_EQ(attributeAt(s, row, col), 0x07);
    }
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorCol, 1);
}

struct PrintCase {
  const char* what;
  int row, col;  // LOCATE before printing
  int length;    // characters printed
  bool lineEnd;  // PRINT's line end after the text
  int wantRow, wantCol;
  int wantScrolls;  // how many rows the labelled screen moved up
};

class PrintMovesCursor : public ScreenFixture, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintMovesCursor, CursorAndScrolling) {
  const PrintCase& c = GetParam();
  labelRows();
  locate(s, c.row, c.col);
  printText(s, std::string(static_cast<std::size_t>(c.length), 'x'));
  if (c.lineEnd) endLine(s);
  EXPECT_EQ(s.cursorRow, c.wantRow) << c.what;
  EXPECT_EQ(s.cursorCol, c.wantCol) << c.what;
  // Row 1 shows the label of row 1 + scrolls unless it was overwritten.
  if (c.row > 1 + c.wantScrolls) {
    EXPECT_EQ(trimmedRow(1), "r" + std::to_string(1 + c.wantScrolls)) << c.what;
  }
  // Row 25 never moves.
  if (c.row != 25) {
    EXPECT_EQ(trimmedRow(25), "r25") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintMovesCursor,
                         ::testing::Values(PrintCase{"text leaves cursor behind it", 5, 10, 3, false, 5, 13, 0},
                                           PrintCase{"line end goes to next row", 5, 10, 3, true, 6, 1, 0},
                                           PrintCase{"column 80 wraps to next row", 5, 78, 3, false, 6, 1, 0},
                                           PrintCase{"long text wraps once", 5, 1, 85, false, 6, 6, 0},
                                           PrintCase{"wrap on row 24 scrolls", 24, 79, 2, false, 24, 1, 1},
                                           PrintCase{"line end on row 23 does not scroll", 23, 1, 1, true, 24, 1, 0},
                                           PrintCase{"line end on row 24 scrolls", 24, 1, 1, true, 24, 1, 1},
                                           PrintCase{"two wraps from row 24 scroll twice", 24, 1, 161, false, 24, 2, 2},
                                           PrintCase{"row 25 stays in column 80", 25, 75, 10, false, 25, 80, 0},
                                           PrintCase{"line end on row 25 scrolls rows 1-24", 25, 5, 2, true, 24, 1,
                                                     1}));

TEST_F(ScreenFixture, ScrolledRowIsBlankInCurrentColour) {
  labelRows();
  setColor(s, 14, 1);
  locate(s, 24, 1);
  endLine(s);
  EXPECT_EQ(trimmedRow(23), "r24");
  EXPECT_EQ(trimmedRow(24), "");
  EXPECT_EQ(attributeAt(s, 24, 50), makeAttribute(14, 1));
}

TEST_F(ScreenFixture, TextOnRow25OverwritesLastCellAtColumn80) {
  locate(s, 25, 79);
  printText(s, "ABC");
  EXPECT_EQ(charAt(s, 25, 79), 'A');
  EXPECT_EQ(charAt(s, 25, 80), 'C');
  EXPECT_EQ(charAt(s, 24, 1), ' ');
}

struct ColourCase {
  int foreground, background;
  std::uint8_t attribute;
  int readForeground;
};

TEST_F(ScreenFixture, ColourAttributes) {
  const ColourCase cases[] = {
      {14, 1, 0x1E, 14},  // ordinary text
      {10, 4, 0x4A, 10},  // headings
      {1, 2, 0x21, 1},    // footer
      {30, 4, 0xCE, 30},  // blinking yellow key marker
      {28, 1, 0x9C, 28},  // blinking light red
      {0, 7, 0x70, 0},
  };
  for (const ColourCase& c : cases) {
    setColor(s, c.foreground, c.background);
    locate(s, 3, 20);
    printText(s, "\xB0");
    EXPECT_EQ(attributeAt(s, 3, 20), c.attribute) << c.foreground << " on " << c.background;
    EXPECT_EQ(foregroundAt(s, 3, 20), c.readForeground);
    EXPECT_EQ(backgroundAt(s, 3, 20), c.background);
    EXPECT_EQ(charAt(s, 3, 20), 0xB0);
  }
}

TEST_F(ScreenFixture, ForegroundOnlyColourKeepsBackground) {
  setColor(s, 14, 1, 3);
  setColor(s, 12);
  EXPECT_EQ(s.foreground, 12);
  EXPECT_EQ(s.background, 1);
  EXPECT_EQ(s.border, 3);
  setColor(s, 2, 0);
  EXPECT_EQ(s.border, 3);
}

TEST_F(ScreenFixture, ClsFillsWholeScreenInCurrentBackground) {
  labelRows();
  setColor(s, 14, 1);
  locate(s, 12, 40);
  cls(s);
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_EQ(trimmedRow(row), "") << row;
    EXPECT_EQ(backgroundAt(s, row, 1), 1) << row;
    EXPECT_EQ(backgroundAt(s, row, 80), 1) << row;
  }
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorCol, 1);
}

TEST_F(ScreenFixture, OutOfRangeValuesAreIllegalFunctionCalls) {
  auto code = [](auto f) {
    try {
      f();
    } catch (const DosError& e) {
      return e.code;
    }
    return 0;
  };
  EXPECT_EQ(code([&] { locate(s, 0, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { locate(s, 26, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { locate(s, 1, 81); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { setColor(s, 32); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { setColor(s, 1, 16); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { setColor(s, 1, 1, 16); }), kIllegalFunctionCall);
  EXPECT_EQ(code([&] { setCursorShape(s, 0, 32); }), kIllegalFunctionCall);
  // The failed calls left the screen as it was.
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.border, 0);
}

TEST_F(ScreenFixture, DumpShowsRowsTrimmedAndGlyphsInUtf8) {
  locate(s, 2, 3);
  printText(s, "SELECT \xB0\xB0");
  const std::string dump = screenDump(s);
  EXPECT_EQ(dump.substr(0, 1 + 15 + 1), "\n  SELECT \u2591\u2591\n");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

}  // namespace
}  // namespace platform
