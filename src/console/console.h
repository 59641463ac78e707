// SPDX-License-Identifier: GPL-3.0-or-later
// The console pieces every screen of the main program is built from:
// footer, chime and beeps, tunes, single-key choice, line entry, value of a
// text, positioned and masked output, the two-digit field, timed pauses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "console/numfmt.h"

namespace console {

using platform::Pc;

// The words every screen shares.
constexpr std::string_view kEnterSymbol = "\x11\xC4\xD9";  // the <-' key: codes 17, 196, 217
constexpr double kYearTestPauseSeconds = 3;                // after a failed year test (sidereal table, element epochs)

// The ordinary colours of the text screens: yellow on blue, black border.
void ordinaryColour(Pc& pc);

void drawFooter(Pc& pc);                 // 1 on 2, rows 23-25 from column 5
void drawFooterInCurrentColour(Pc& pc);  // the same lines in the current colour
void menuChime(Pc& pc);
void errorBeep(Pc& pc);
void playTune(Pc& pc, std::string_view music);
// Position (1-based) of the pressed key in `allowed`; 0 when not there
// (extended keys never match). Waits; no echo.
int chooseKey(Pc& pc, std::string_view allowed);

struct EntryForm {
  bool question = false;    // "? " after the prompt
  bool stayOnLine = false;  // cursor stays behind the typed text after Enter
};
// INPUT / LINE INPUT emulation at the cursor, with echo and Backspace.
std::string enterText(Pc& pc, std::string_view prompt, EntryForm form);
std::int16_t enterInteger(Pc& pc, std::string_view prompt, EntryForm form);
float enterSingle(Pc& pc, std::string_view prompt, EntryForm form);
double enterDouble(Pc& pc, std::string_view prompt, EntryForm form);
// LINE INPUT: the typed line as it stands (commas and blanks included);
// echo stops once the cursor is past `lastColumn`, so a line on row 25
// never wraps or scrolls.
std::string enterLineAsTyped(Pc& pc, std::string_view prompt, EntryForm form, int lastColumn);

double valueOf(std::string_view text);             // VAL
std::string twoDigits(double x);                   // 5 -> "05"
void appendTwoDigits(std::string& out, double x);  // the same, added to `out`
// Whether twoDigits can write x (both codes 0-255): -480 to 2079.5 or so.
bool fitsTwoDigits(double x);

// Wait n seconds; a key ends the wait and stays in the buffer.
void pauseSeconds(Pc& pc, double seconds);

// Output at the cursor in the current colour.
void print(Pc& pc, std::string_view text);           // no line end
void printLine(Pc& pc, std::string_view text = {});  // with line end
void printAt(Pc& pc, int row, int col, std::string_view text);
void blankAt(Pc& pc, int row, int col, int count);  // `count` blanks from (row, col)
void printFree(Pc& pc, BasicNumber n);              // PRINT n;
void printUsing(Pc& pc, std::string_view mask, std::initializer_list<BasicNumber> values);
void tabTo(Pc& pc, int col);  // TAB(col)
void nextPrintZone(Pc& pc);   // PRINT a, b

}  // namespace console
