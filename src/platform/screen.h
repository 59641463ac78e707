// SPDX-License-Identifier: GPL-3.0-or-later
// The 80 x 25 colour text screen as text-mode video memory: 4000 bytes of
// CP437 character and PC attribute, plus cursor, colours and border.
// Rows and columns count from 1 as in BASIC.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/colours.h"
#include "platform/graphics.h"

namespace platform {

constexpr int kTextRows = 25;
constexpr int kTextCols = 80;
constexpr int kScrollRows = 24;  // line ends scroll rows 1-24; row 25 never scrolls

// PC attribute byte: bit 7 blink, bits 6-4 background (0-7), bits 3-0 foreground.
constexpr std::uint8_t makeAttribute(int foreground, int background) {
  // A foreground of 16-31 is foreground - 16 with the blink bit.
  return static_cast<std::uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) | (foreground & 15));
}

struct TextScreen {
  // Cell (row, col) is at index 2 * ((row - 1) * 80 + col - 1): code, then attribute.
  std::array<std::uint8_t, 2 * kTextRows * kTextCols> video{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  int cursorStartLine = 6;  // cursor shape in scan lines
  int cursorEndLine = 7;
  int foreground = 7;           // 0-31; 16-31 blink
  int background = 0;           // 0-7
  int border = 0;               // 0-15
  bool keyLineVisible = false;  // the BASIC function-key line is always off here
  // BASIC SCREEN mode: kTextMode (0) or kGraphicsMode (2). In mode 2 the
  // cells above still hold cursor, colour and characters, and everything
  // printed is also drawn into the pixels of `graphics`.
  int mode = kTextMode;
  GraphicsScreen graphics;
};

void initTextScreen(TextScreen& screen);  // mode 0 (80 x 25), blanks in 7 on 0, cursor at 1,1

// BASIC COLOR f[,b[,border]]: omitted parts keep their value.
void setColor(TextScreen& screen, int foreground);
void setColor(TextScreen& screen, int foreground, int background);
void setColor(TextScreen& screen, int foreground, int background, int border);

// BASIC LOCATE row, col (1-based). Out-of-range values, colours included,
// throw DosError(5) as BASIC's "Illegal function call".
void locate(TextScreen& screen, int row, int col);
void showCursor(TextScreen& screen, bool visible);
void setCursorShape(TextScreen& screen, int startLine, int endLine);

// PRINT of CP437 bytes at the cursor in the current colour, no line end.
// A character written in column 80 moves the cursor to column 1 of the next
// row (scrolling rows 1-24 when on row 24); on row 25 it stays in column 80.
void printText(TextScreen& screen, std::string_view cp437);
// PRINT's line end: column 1 of the next row, scrolling rows 1-24 from row 24.
// On row 25 it scrolls rows 1-24 as well and leaves the cursor at row 24,
// column 1; row 25 keeps its text.
void endLine(TextScreen& screen);
// CLS: blanks in the current colours, cursor at 1,1.
void cls(TextScreen& screen);

std::uint8_t charAt(const TextScreen& screen, int row, int col);
std::uint8_t attributeAt(const TextScreen& screen, int row, int col);
int foregroundAt(const TextScreen& screen, int row, int col);  // 0-31 (16 added when blinking)
int backgroundAt(const TextScreen& screen, int row, int col);
// The 80 CP437 codes of a row, as bytes.
std::string rowText(const TextScreen& screen, int row);
// A dump of the 25 rows, trailing blanks cut, one row a line, in UTF-8
// (CP437 graphics as their Unicode glyphs; for test failures).
std::string screenDump(const TextScreen& screen);

// --- the mode, and the cells in graphics mode ----------------------------------
// BASIC SCREEN mode: kGraphicsMode clears the pixel buffer, the cells
// (blanks in the current colour) and homes the cursor, sets the colour
// select register to 3Fh (white foreground) and reads the 8 x 8 face when
// none is held yet; kTextMode returns to a cleared text screen. The CRT
// registers keep what was written to them. Any other mode throws
// DosError(5).
void setScreenMode(TextScreen& screen, int mode);
bool inGraphicsMode(const TextScreen& screen);
// True when the cell should be shown as its character: it holds a
// non-blank code and its pixels are that character's glyph (or, without a
// face, still blank). Pixels drawn over a character make it a picture.
bool cellShowsText(const TextScreen& screen, int row, int col);
// The 25 rows as the terminal shows them in graphics mode, one row a line,
// trailing blanks cut: text cells as their characters, other cells as
// braille (for tests and failure messages).
std::string graphicsDump(const TextScreen& screen);

}  // namespace platform
