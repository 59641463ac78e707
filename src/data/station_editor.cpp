// SPDX-License-Identifier: GPL-3.0-or-later
// The station editor. Every change is written to SATBODN.DAT at once,
// before the user is asked whether to change again; the "saved" notice
// only confirms that write.
#include "data/station_editor.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "records/station.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "console/console.h"

namespace data {
namespace {

using platform::Pc;

constexpr const char* kStationFileName = "SATBODN.DAT";
constexpr std::string_view kYesNo = "YyNn";
constexpr double kFirstNoticePauseSeconds = 2;
constexpr double kSecondNoticePauseSeconds = 4;
constexpr int kFirstEntryRow = 16;
constexpr int kEntryCol = 17;

// Opens record 1, runs `use` on the open file and closes it again, also
// when `use` throws (the program-wide trap then ends the program).
template <typename Use>
void withStationFile(Pc& pc, Use use) {
  platform::RandomFile file = platform::openRandomFile(pc.files, kStationFileName, records::kStationBytes);
  try {
    use(file);
  } catch (...) {
    platform::closeFile(file);
    throw;
  }
  platform::closeFile(file);
}

// Rows 5 to 9: the record as stored; answers it as the shown values.
records::GroundStation showRecord(Pc& pc) {
  records::StationBytes bytes{};
  withStationFile(pc, [&](platform::RandomFile& f) { platform::readRecord(f, 1, bytes); });
  const records::GroundStation shown = records::decodeStation(bytes);
  console::printAt(pc, 5, 22, "CALLSIGN                   : " + shown.callSign);
  console::printAt(pc, 6, 22, "LOCATION                   : " + shown.location);
  platform::locate(pc.screen, 7, 22);
  console::printUsing(pc, "HEIGHT above sealevel      :  #####", {console::single(static_cast<float>(shown.height))});
  platform::locate(pc.screen, 8, 22);
  console::printUsing(pc, "WESTERN LONGITUDE (dgrs)   : ###.##", {console::single(shown.westLongitude)});
  platform::locate(pc.screen, 9, 22);
  console::printUsing(pc, "LATITUDE (dgrs)            : +##.##", {console::single(shown.latitude)});
  return shown;
}

enum class Answer { Yes, No };

// A Y/N question at (row, col). Any other key sounds the error beep and
// the question is written again in blinking light red.
Answer askYesNo(Pc& pc, int row, int col, std::string_view question) {
  for (;;) {
    console::printAt(pc, row, col, question);
    const int choice = console::chooseKey(pc, kYesNo);
    if (choice == 1 || choice == 2) return Answer::Yes;
    if (choice == 3 || choice == 4) return Answer::No;
    console::errorBeep(pc);
    platform::setColor(pc.screen, platform::cga::blinking(platform::cga::kLightRed));
  }
}

// A notice in 10 on 4, shown for 2 and then 4 seconds; a key ends each
// pause early and stays for the main menu.
void showNotice(Pc& pc, int row, int col, std::string_view text) {
  platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed);
  console::printAt(pc, row, col, text);
  console::pauseSeconds(pc, kFirstNoticePauseSeconds);
  console::pauseSeconds(pc, kSecondNoticePauseSeconds);
  platform::setColor(pc.screen, platform::cga::kYellow);
}

void showHint(Pc& pc, std::string_view hint) {
  platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed);
  console::printAt(pc, 13, 19, hint);
  platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
}

// One entry of the form at its row; empty keeps the shown value.
std::string enterField(Pc& pc, int order, std::string_view prompt) {
  platform::locate(pc.screen, kFirstEntryRow + order, kEntryCol);
  return console::enterText(pc, prompt, console::EntryForm{});
}

// The row below the form where a refused number says "Overflow".
constexpr int kOverflowRow = kFirstEntryRow + 5;
// The largest size of a station number stored as typed: far beyond any
// height (metres) or angle (degrees) a user means, far inside what every
// later computation (observer set-up, map pixels) can take.
constexpr double kLargestStationNumber = 1e6;

// VAL of the entry, or nothing for a number beyond the reals.
// Mend: on DOS a longitude of 1e30 was stored; here a value beyond 1e6 is answered with
// "Overflow" and asked again (docs/fidelity.md, Station values).
std::optional<double> valueOrOverflow(const std::string& entry) {
  try {
    return console::valueOf(entry);
  } catch (const platform::DosError& e) {
    if (e.code != platform::kOverflow) throw;
    return std::nullopt;
  }
}

// A number of the form: empty keeps the shown value; a value beyond
// 1e6 in size (or beyond the reals) is answered with "Overflow" below the
// form and the same entry is asked again.
float enterNumberField(Pc& pc, int order, std::string_view prompt, float kept) {
  bool refused = false;
  for (;;) {
    const std::string entry = enterField(pc, order, prompt);
    const std::optional<double> value = entry.empty() ? std::optional<double>(kept) : valueOrOverflow(entry);
    if (value && std::fabs(*value) <= kLargestStationNumber) {
      if (refused) console::blankAt(pc, kOverflowRow, kEntryCol, 55);
      return static_cast<float>(*value);
    }
    console::errorBeep(pc);
    platform::setColor(pc.screen, platform::cga::kLightRed);
    console::printAt(pc, kOverflowRow, kEntryCol, "Overflow");
    platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
    console::blankAt(pc, kFirstEntryRow + order, kEntryCol, 55);
    refused = true;
  }
}

// The five entries; the answer is the record to store.
records::GroundStation enterNewValues(Pc& pc, const records::GroundStation& shown) {
  records::GroundStation next = shown;
  const std::string callSign = enterField(pc, 0, "CALLSIGN (max. 10 Characters)   : ");
  if (!callSign.empty()) next.callSign = callSign;
  const std::string location = enterField(pc, 1, "LOCATION (max. 20 Characters)   : ");
  if (!location.empty()) next.location = location;
  next.height = enterNumberField(pc, 2, "HEIGHT above sealevel in mtrs.  : ", static_cast<float>(shown.height));
  showHint(pc, "western +360.00 max.  east -180.00 max. ");
  next.westLongitude = enterNumberField(pc, 3, "LONGITUDE west with decimals     : ", shown.westLongitude);
  showHint(pc, " NORTH of EQUATOR +XX.XX   SOUTH -XX.XX ");
  next.latitude = enterNumberField(pc, 4, "LATITUDE +/- (max.) 90 degrs    : ", shown.latitude);
  // An east longitude is entered negative and kept as degrees west.
  if (next.westLongitude < 0) next.westLongitude = static_cast<float>(static_cast<double>(next.westLongitude) + 360.0);
  return next;
}

void blankEntryArea(Pc& pc) {
  console::blankAt(pc, 12, kEntryCol, 255);
  for (int row = 16; row <= 21; ++row) console::blankAt(pc, row, kEntryCol, 55);
}

// One round of the change: heading, entries, the write, the record again.
records::GroundStation changeRecord(Pc& pc, const records::GroundStation& shown) {
  platform::setColor(pc.screen, platform::cga::kLightRed);
  platform::locate(pc.screen, 12, kEntryCol);
  console::print(pc, "ENTER NEW DATA or ");
  console::print(pc, console::kEnterSymbol);
  console::print(pc, " for unchanged DATA    ");
  platform::setColor(pc.screen, platform::cga::kYellow);
  records::GroundStation next;
  withStationFile(pc, [&](platform::RandomFile& f) {
    next = enterNewValues(pc, shown);
    const records::StationBytes bytes = encodeStation(next);
    platform::writeRecord(f, 1, bytes);
  });
  blankEntryArea(pc);
  return showRecord(pc);
}

}  // namespace

void editStation(Pc& pc) {
  pc.screen.keyLineVisible = false;
  platform::setScreenMode(pc.screen, platform::kTextMode);  // 80 x 25 colour text
  console::ordinaryColour(pc);
  platform::cls(pc.screen);
  console::drawFooter(pc);
  console::ordinaryColour(pc);
  console::printAt(pc, 3, 29, "  GROUNDSTATION DATA  ");
  records::GroundStation shown = showRecord(pc);
  if (askYesNo(pc, 12, 30, "  CHANGE ? (Y/N)") == Answer::No) {
    showNotice(pc, 15, 30, "   DATA UNCHANGED  ");
    return;
  }
  for (;;) {
    shown = changeRecord(pc, shown);
    if (askYesNo(pc, 13, 22, "Do YOU want to CHANGE AGAIN ? (Y/N) ") == Answer::No) break;
  }
  showNotice(pc, 15, 22, " DATA is saved in file SATBODN.DAT ");
}

}  // namespace data
