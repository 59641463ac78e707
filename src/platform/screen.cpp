// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen model: video memory writes, cursor movement, scrolling.
#include "platform/screen.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/font.h"

namespace platform {
namespace {

constexpr std::uint8_t kBlank = 0x20;
static_assert(kTextRows * 8 == kGraphicsHeight && kTextCols * 8 == kGraphicsWidth, "8 x 8 cells over the pixels");

// What the BIOS mode set leaves in the colour select register: all bits
// set for 640 x 200 (foreground white), border black for text.
constexpr std::uint8_t kColorSelectAfterGraphicsMode = 0x3F;
constexpr std::uint8_t kColorSelectAfterTextMode = 0x30;

std::size_t cellIndex(int row, int col) { return static_cast<std::size_t>(2 * ((row - 1) * kTextCols + (col - 1))); }

bool inScreen(int row, int col) { return row >= 1 && row <= kTextRows && col >= 1 && col <= kTextCols; }

std::uint8_t currentAttribute(const TextScreen& s) { return makeAttribute(s.foreground, s.background); }

void fillRow(TextScreen& s, int row, std::uint8_t attribute) {
  for (int col = 1; col <= kTextCols; ++col) {
    s.video[cellIndex(row, col)] = kBlank;
    s.video[cellIndex(row, col) + 1] = attribute;
  }
}

// Rows 2-24 move up one row; row 24 becomes blanks in the current colour.
// Row 25 is outside the scrolling area and keeps its text.
void scrollUp(TextScreen& s) {
  const std::size_t rowBytes = 2 * kTextCols;
  std::copy(s.video.begin() + static_cast<std::ptrdiff_t>(rowBytes),
            s.video.begin() + static_cast<std::ptrdiff_t>(rowBytes * kScrollRows), s.video.begin());
  fillRow(s, kScrollRows, currentAttribute(s));
  if (inGraphicsMode(s)) scrollPixelsUp(s.graphics);
}

// Column 1 of the next row. From row 24 the rows 1-24 scroll and the cursor
// stays on row 24. Row 25 is the key line's row; with the key line off BASIC
// lets a program write there, and a line end on it returns into the
// scrolling area the same way: rows 1-24 scroll, row 25 keeps its text and
// the cursor goes to row 24, column 1.
void nextRow(TextScreen& s) {
  s.cursorCol = 1;
  if (s.cursorRow < kScrollRows) {
    ++s.cursorRow;
    return;
  }
  scrollUp(s);
  s.cursorRow = kScrollRows;
}

void checkColour(int value, int low, int high) {
  if (value < low || value > high) throwDosError(kIllegalFunctionCall, "COLOR value out of range");
}

}  // namespace

void initTextScreen(TextScreen& s) {
  s = TextScreen{};
  for (int row = 1; row <= kTextRows; ++row) fillRow(s, row, makeAttribute(cga::kLightGrey, cga::kBlack));
}

void setColor(TextScreen& s, int foreground) {
  checkColour(foreground, 0, 31);
  s.foreground = foreground;
}

void setColor(TextScreen& s, int foreground, int background) {
  checkColour(foreground, 0, 31);
  // BASIC accepts backgrounds 0-15 in text mode and keeps only 0-7.
  checkColour(background, 0, 15);
  s.foreground = foreground;
  s.background = background & 7;
}

void setColor(TextScreen& s, int foreground, int background, int border) {
  checkColour(border, 0, 15);
  setColor(s, foreground, background);
  s.border = border;
}

// Mend: on DOS a position or colour outside the screen wrote outside its memory; here it is BASIC's
// "Illegal function call" (docs/fidelity.md, Out-of-range screen calls).
void locate(TextScreen& s, int row, int col) {
  if (!inScreen(row, col)) throwDosError(kIllegalFunctionCall, "LOCATE outside the screen");
  s.cursorRow = row;
  s.cursorCol = col;
}

void showCursor(TextScreen& s, bool visible) { s.cursorVisible = visible; }

void setCursorShape(TextScreen& s, int startLine, int endLine) {
  if (startLine < 0 || startLine > 31 || endLine < 0 || endLine > 31)
    throwDosError(kIllegalFunctionCall, "cursor scan line out of range");
  s.cursorStartLine = startLine;
  s.cursorEndLine = endLine;
}

void printText(TextScreen& s, std::string_view cp437) {
  const std::uint8_t attribute = currentAttribute(s);
  for (char c : cp437) {
    const std::size_t at = cellIndex(s.cursorRow, s.cursorCol);
    s.video[at] = static_cast<std::uint8_t>(c);
    s.video[at + 1] = attribute;
    // In graphics mode the character is also drawn into its 8 x 8 pixels,
    // always in the foreground: the mode has no attributes.
    if (inGraphicsMode(s)) drawGlyph(s.graphics, s.cursorRow, s.cursorCol, static_cast<std::uint8_t>(c));
    if (s.cursorCol < kTextCols) {
      ++s.cursorCol;
    } else if (s.cursorRow < kTextRows) {
      nextRow(s);
    }
    // On row 25 the cursor stays in column 80: the next character
    // overwrites the last cell and the screen never scrolls from row 25.
  }
}

void endLine(TextScreen& s) { nextRow(s); }

void cls(TextScreen& s) {
  const std::uint8_t attribute = currentAttribute(s);
  for (int row = 1; row <= kTextRows; ++row) fillRow(s, row, attribute);
  if (inGraphicsMode(s)) clearPixels(s.graphics);
  s.cursorRow = 1;
  s.cursorCol = 1;
}

std::uint8_t charAt(const TextScreen& s, int row, int col) {
  if (!inScreen(row, col)) return 0;
  return s.video[cellIndex(row, col)];
}

std::uint8_t attributeAt(const TextScreen& s, int row, int col) {
  if (!inScreen(row, col)) return 0;
  return s.video[cellIndex(row, col) + 1];
}

int foregroundAt(const TextScreen& s, int row, int col) {
  const std::uint8_t a = attributeAt(s, row, col);
  return (a & 15) + ((a & 0x80) ? 16 : 0);
}

int backgroundAt(const TextScreen& s, int row, int col) { return (attributeAt(s, row, col) >> 4) & 7; }

std::string rowText(const TextScreen& s, int row) {
  std::string text;
  if (row < 1 || row > kTextRows) return text;
  text.reserve(kTextCols);
  for (int col = 1; col <= kTextCols; ++col) text.push_back(static_cast<char>(charAt(s, row, col)));
  return text;
}

std::string screenDump(const TextScreen& s) {
  std::string dump;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string text = rowText(s, row);
    text.erase(text.find_last_not_of(' ') + 1);
    dump += cp437ToUtf8(text);
    dump += '\n';
  }
  return dump;
}

// --- the mode, and the cells in graphics mode ---------------------------------

// The CRT controller registers are left as the program wrote them: a
// horizontal sync shift written before SCREEN stays in force.
void setScreenMode(TextScreen& s, int mode) {
  if (mode != kTextMode && mode != kGraphicsMode) throwDosError(kIllegalFunctionCall, "SCREEN mode not available");
  clearPixels(s.graphics);
  s.mode = mode;
  if (mode == kGraphicsMode) {
    s.graphics.colorSelect = kColorSelectAfterGraphicsMode;
    if (!s.graphics.font) s.graphics.font = loadCp437Font8x8();
  } else {
    s.graphics.colorSelect = kColorSelectAfterTextMode;
  }
  cls(s);
}

bool inGraphicsMode(const TextScreen& s) { return s.mode == kGraphicsMode; }

bool cellShowsText(const TextScreen& s, int row, int col) {
  const std::uint8_t code = charAt(s, row, col);
  if (code == kBlank || code == 0) return false;
  std::array<std::uint8_t, 8> expected{};
  if (s.graphics.font) expected = s.graphics.font->glyphs[code];
  return cellPixels(s.graphics, row, col) == expected;
}

std::string graphicsDump(const TextScreen& s) {
  std::string dump;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line;
    for (int col = 1; col <= kTextCols; ++col) {
      if (cellShowsText(s, row, col))
        line += cp437ToUtf8(std::string(1, static_cast<char>(charAt(s, row, col))));
      else
        line += brailleUtf8(cellPixels(s.graphics, row, col));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line;
    dump += '\n';
  }
  return dump;
}

}  // namespace platform
