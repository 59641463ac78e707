// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "basic/basic.h"
#include "basic/text.h"
#include "platform/error.h"

namespace console {
namespace {

using platform::Key;

constexpr double kChimeHz = 990.0;
constexpr int kFooterRow = 23;
constexpr int kFooterCol = 5;
constexpr std::size_t kFooterWidth = 71;
constexpr std::size_t kMaxLineLength = 255;  // BASIC's input line buffer
constexpr std::uint8_t kDelCode = 127;       // what many terminals send for Backspace

// Centre a footer text in the 71 columns of the footer.
std::string footerLine(std::string_view text) {
  std::string line(kFooterWidth, ' ');
  const std::size_t n = std::min(text.size(), kFooterWidth);
  line.replace((kFooterWidth - n) / 2, n, text.substr(0, n));
  return line;
}

void writeFooterLines(Pc& pc) {
  static constexpr std::string_view kLines[3] = {
      "VELLOR  -  satellite pass prediction and real-time tracking",
      "for amateur radio ground stations  *  elements via BULSEL and ELCONV",
      "from the Vellor project  *  all times are UTC, kept by the PC clock",
  };
  for (int i = 0; i < 3; ++i) {
    platform::locate(pc.screen, kFooterRow + i, kFooterCol);
    platform::printText(pc.screen, footerLine(kLines[i]));  // no line end: row 25 must not scroll
  }
}

// --- line entry ---

// Blank the cell at (row, col) in the current colour without moving the
// cursor (printing a blank in column 80 would move or scroll).
void blankCell(Pc& pc, int row, int col) {
  const std::size_t at = 2 * static_cast<std::size_t>((row - 1) * platform::kTextCols + col - 1);
  pc.screen.video[at] = ' ';
  pc.screen.video[at + 1] = platform::makeAttribute(pc.screen.foreground, pc.screen.background);
}

bool isBackspace(Key k) {
  return !platform::isExtended(k) && (k.code == platform::kBackspaceCode || k.code == kDelCode);
}
bool isPrintable(Key k) { return !platform::isExtended(k) && k.code >= 32 && k.code != kDelCode; }

// BASIC's INPUT line: prompt, "? " in the question form, echoed typing with
// Backspace, Enter. Extended and other control keys are ignored. The cursor
// is shown while the user types and its visibility restored afterwards.
// Typing stops echoing once the cursor is past `lastColumn` of its row.
std::string enterLine(Pc& pc, std::string_view prompt, EntryForm form, int lastColumn = platform::kTextCols) {
  platform::printText(pc.screen, prompt);
  if (form.question) platform::printText(pc.screen, "? ");
  const bool wasVisible = pc.screen.cursorVisible;
  platform::showCursor(pc.screen, true);

  std::string line;
  std::vector<std::pair<int, int>> cells;  // where each typed character stands
  for (;;) {
    const Key k = platform::waitKey(pc);
    if (!platform::isExtended(k) && k.code == platform::kEnterCode) break;
    if (isBackspace(k)) {
      if (line.empty()) continue;
      line.pop_back();
      const auto [row, col] = cells.back();
      cells.pop_back();
      if (row >= 1) {  // a row scrolled off the top has nothing left to blank
        blankCell(pc, row, col);
        platform::locate(pc.screen, row, col);
      }
      continue;
    }
    if (!isPrintable(k) || line.size() >= kMaxLineLength) continue;
    if (pc.screen.cursorCol > lastColumn) continue;
    const int row = pc.screen.cursorRow, col = pc.screen.cursorCol;
    line += static_cast<char>(k.code);
    cells.emplace_back(row, col);
    platform::printText(pc.screen, std::string(1, static_cast<char>(k.code)));
    // The last column of row 24 scrolls rows 1-24 up: every recorded cell moves up.
    if (row == platform::kScrollRows && col == platform::kTextCols)
      for (auto& cell : cells) --cell.first;
  }
  if (!form.stayOnLine) platform::endLine(pc.screen);
  platform::showCursor(pc.screen, wasVisible);
  return line;
}

std::string_view trimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

enum class Reading { Ok, NotANumber, Overflow };

// One number from an entry line: blanks around it ignored, empty gives 0.
// Mend: on DOS BASIC stored an overflowed entry; here it is answered with "Overflow" and asked
// again (docs/fidelity.md, Number overflow).
Reading readNumber(std::string_view line, double& value, bool asSingle) {
  const std::string_view s = trimBlanks(line);
  value = 0;
  if (s.empty()) return Reading::Ok;
  const basic::ScannedNumber n = basic::scanNumber(s);
  if (!n.hasDigits || n.length != s.size()) return Reading::NotANumber;
  errno = 0;
  if (asSingle) {
    const float f = std::strtof(n.normalized.c_str(), nullptr);
    if (std::isinf(f)) return Reading::Overflow;
    value = f;
  } else {
    value = std::strtod(n.normalized.c_str(), nullptr);
    if (std::isinf(value)) return Reading::Overflow;
  }
  return Reading::Ok;
}

// A text entry: blanks around it dropped, a comma refused, a quoted text
// taken as it stands. An unclosed quote runs to the end of the line.
Reading readText(std::string_view line, std::string& text) {
  const std::string_view s = trimBlanks(line);
  if (!s.empty() && s.front() == '"') {
    const auto close = s.find('"', 1);
    if (close == std::string_view::npos) {
      text = std::string(s.substr(1));
      return Reading::Ok;
    }
    if (close + 1 != s.size()) return Reading::NotANumber;  // text after the closing quote
    text = std::string(s.substr(1, close - 1));
    return Reading::Ok;
  }
  if (s.find(',') != std::string_view::npos) return Reading::NotANumber;
  text = std::string(s);
  return Reading::Ok;
}

// Ask until `read` accepts the line; a refusal is answered on a new row and
// the prompt is written again on the row below.
template <class Read>
void enterUntilAccepted(Pc& pc, std::string_view prompt, EntryForm form, Read read) {
  for (;;) {
    const std::string line = enterLine(pc, prompt, form);
    const Reading r = read(line);
    if (r == Reading::Ok) return;
    if (form.stayOnLine) platform::endLine(pc.screen);
    if (r == Reading::Overflow) {
      platform::printText(pc.screen, "Overflow");
      platform::endLine(pc.screen);
    }
    platform::printText(pc.screen, "Redo from start");
    platform::endLine(pc.screen);
  }
}

}  // namespace

// --- footer, sounds, keys ---

void ordinaryColour(Pc& pc) { platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue, 0); }

void drawFooter(Pc& pc) {
  platform::setColor(pc.screen, platform::cga::kBlue, platform::cga::kGreen);
  writeFooterLines(pc);
}

void drawFooterInCurrentColour(Pc& pc) { writeFooterLines(pc); }

void menuChime(Pc& pc) {
  platform::playTone(pc, kChimeHz, 3);
  platform::playTone(pc, platform::kRestFrequencyHz, 1);
  platform::playTone(pc, kChimeHz, 1);
  platform::playTone(pc, platform::kRestFrequencyHz, 1);
  platform::playTone(pc, kChimeHz, 4);
}

void errorBeep(Pc& pc) {
  platform::bellWhenSilent(pc);  // so a wrong key shows something without a sound device
  for (int i = 0; i < 8; ++i) {
    platform::playTone(pc, kChimeHz, 1);
    platform::playTone(pc, platform::kRestFrequencyHz, 1);
  }
}

void playTune(Pc& pc, std::string_view music) { platform::playMusic(pc, music); }

int chooseKey(Pc& pc, std::string_view allowed) {
  const Key k = platform::waitKey(pc);
  if (platform::isExtended(k)) return 0;
  const auto at = allowed.find(static_cast<char>(k.code));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// --- line entry ---

std::string enterText(Pc& pc, std::string_view prompt, EntryForm form) {
  std::string text;
  enterUntilAccepted(pc, prompt, form, [&](const std::string& line) { return readText(line, text); });
  return text;
}

std::int16_t enterInteger(Pc& pc, std::string_view prompt, EntryForm form) {
  double whole = 0;
  enterUntilAccepted(pc, prompt, form, [&](const std::string& line) {
    double v = 0;
    const Reading r = readNumber(line, v, false);
    if (r != Reading::Ok) return r;
    whole = basic::basicCint(v);
    return whole < -32768.0 || whole > 32767.0 ? Reading::Overflow : Reading::Ok;
  });
  return static_cast<std::int16_t>(whole);
}

float enterSingle(Pc& pc, std::string_view prompt, EntryForm form) {
  double v = 0;
  enterUntilAccepted(pc, prompt, form, [&](const std::string& line) { return readNumber(line, v, true); });
  return static_cast<float>(v);
}

double enterDouble(Pc& pc, std::string_view prompt, EntryForm form) {
  double v = 0;
  enterUntilAccepted(pc, prompt, form, [&](const std::string& line) { return readNumber(line, v, false); });
  return v;
}

std::string enterLineAsTyped(Pc& pc, std::string_view prompt, EntryForm form, int lastColumn) {
  return enterLine(pc, prompt, form, lastColumn);
}

double valueOf(std::string_view text) {
  const double v = basic::val(text);
  // As BASIC's VAL: a number beyond the range of the reals is an overflow.
  if (std::isinf(v)) throw platform::DosError(platform::kOverflow, "Overflow");
  return v;
}

namespace {

// The character codes of a two-digit field: CHR$(48 + tens), CHR$(48 + units).
struct TwoDigitCodes {
  double codes[2];
  // CHR$ of a code outside 0-255 is an illegal function call in BASIC.
  bool valid() const {
    for (double c : codes)
      if (!(c >= 0 && c <= 255)) return false;
    return true;
  }
};

TwoDigitCodes twoDigitCodes(double x) {
  const double tens = std::floor(x / 10);
  return {{basic::basicCint(48 + tens), basic::basicCint(48 + (x - 10 * tens))}};
}

}  // namespace

bool fitsTwoDigits(double x) { return twoDigitCodes(x).valid(); }

void appendTwoDigits(std::string& out, double x) {
  const TwoDigitCodes field = twoDigitCodes(x);
  if (!field.valid()) throw platform::DosError(platform::kIllegalFunctionCall, "two-digit field out of range");
  for (double c : field.codes) out += static_cast<char>(static_cast<unsigned char>(c));
}

std::string twoDigits(double x) {
  std::string out;
  appendTwoDigits(out, x);
  return out;
}

void pauseSeconds(Pc& pc, double seconds) { platform::waitForKeyOrTimeout(pc, seconds); }

// --- output ---

void print(Pc& pc, std::string_view text) { platform::printText(pc.screen, text); }

void printLine(Pc& pc, std::string_view text) {
  platform::printText(pc.screen, text);
  platform::endLine(pc.screen);
}

void printAt(Pc& pc, int row, int col, std::string_view text) {
  platform::locate(pc.screen, row, col);
  platform::printText(pc.screen, text);
}

void blankAt(Pc& pc, int row, int col, int count) {
  printAt(pc, row, col, std::string(static_cast<std::size_t>(count), ' '));
}

void printFree(Pc& pc, BasicNumber n) {
  const std::string text = formatFree(n);
  // BASIC starts a number on a new row when it does not fit on this one.
  const int lastCol = pc.screen.cursorCol + static_cast<int>(text.size()) - 1;
  if (pc.screen.cursorCol > 1 && lastCol > platform::kTextCols) platform::endLine(pc.screen);
  platform::printText(pc.screen, text);
}

void printUsing(Pc& pc, std::string_view mask, std::initializer_list<BasicNumber> values) {
  platform::printText(pc.screen, formatUsing(mask, values));
}

void tabTo(Pc& pc, int col) {
  if (col > platform::kTextCols) col = platform::kTextCols;
  int blanks = blanksToTab(pc.screen.cursorCol, col);
  if (blanks < 0) {
    platform::endLine(pc.screen);
    blanks = blanksToTab(1, col);
  }
  platform::printText(pc.screen, std::string(blanks, ' '));
}

void nextPrintZone(Pc& pc) {
  const int blanks = blanksToNextZone(pc.screen.cursorCol);
  if (pc.screen.cursorCol + blanks > platform::kTextCols) {
    platform::endLine(pc.screen);
    return;
  }
  platform::printText(pc.screen, std::string(blanks, ' '));
}

}  // namespace console
