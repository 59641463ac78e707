// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue maintenance: the menu beside the catalogue listing and the add,
// change, delete and review dialogues. There is no copy of the file in
// memory: every action reads its slots afresh and every change is written
// to SATKEPN.DAT at once through the record operations of element_file.h.
#include "data/maintenance.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "basic/text.h"
#include "platform/error.h"
#include "platform/screen.h"
#include "console/console.h"

namespace data {
namespace {

using platform::Pc;

constexpr std::string_view kMenuKeys = "RrAaCcDdLl";
constexpr std::string_view kYesNo = "YyNn";
constexpr std::string_view kKeyMarker = "\xB0\xB0";  // two light-shade blocks

bool isYes(int choice) { return choice == 1 || choice == 2; }
bool isNo(int choice) { return choice == 3 || choice == 4; }

// A Y/N answer: any other key sounds the error beep and waits again,
// without writing the question again.
bool askYesNo(Pc& pc) {
  for (;;) {
    const int choice = console::chooseKey(pc, kYesNo);
    if (isYes(choice)) return true;
    if (isNo(choice)) return false;
    console::errorBeep(pc);
  }
}

void writeKeyMarker(Pc& pc, int row, int col) {
  platform::locate(pc.screen, row, col);
  platform::setColor(pc.screen, platform::cga::blinking(platform::cga::kYellow));
  console::print(pc, kKeyMarker);
}

void eraseKeyMarker(Pc& pc, int row, int col) {
  console::ordinaryColour(pc);
  console::printAt(pc, row, col, "  ");
}

// The search key: the search name (upper case by now) in 10 characters.
std::string searchKey(const std::string& searchName) {
  std::string key = searchName.substr(0, records::kNameBytes);
  key.resize(records::kNameBytes, ' ');
  return key;
}

// Two notice lines below the menu after a refused name, then the beep.
void showTryAgain(Pc& pc, std::string_view first) {
  platform::cls(pc.screen);
  console::printAt(pc, 16, 35, first);
  console::printAt(pc, 18, 35, "TRY ONCE MORE");
  console::errorBeep(pc);
}

// The filed notice stays under the menu until the next clearing of the
// screen; a key ends its pause early and is then the menu choice. A change
// not written, because the slot no longer held what the user began from
// (elconv replaced the file meanwhile), says so in its place: on the same
// row and in the same colours, from the column at which its 54 characters
// fit the row.
constexpr int kNotFiledColumn = 26;
void showFiledNotice(Pc& pc, bool filed = true) {
  platform::locate(pc.screen, 18, filed ? 31 : kNotFiledColumn);
  platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed);
  console::printLine(pc, filed ? "CHANGES are filed " : "CHANGES NOT filed: the catalogue was changed meanwhile");
  console::pauseSeconds(pc, 3);
}

// --- the entry form ---

// A number field of the form: its prompt, the mask of a kept value (empty:
// free format) and where the value lives (a single or a double).
struct NumberField {
  std::string_view prompt;
  std::string_view mask;
  float records::ElementRecord::*single = nullptr;
  double records::ElementRecord::*wide = nullptr;
  std::string_view label;  // the line of showElements
};

const std::array<NumberField, 10> kNumberFields{{
    {"EPOCH YEAR (YY)        = ", "", &records::ElementRecord::epochYear, nullptr, "Epoch year      = "},
    {"EPOCH DAY (DD.DDDD-)   = ", "###.########", nullptr, &records::ElementRecord::epochDay, "Epoch day       = "},
    {"INCLINATION (DEG.)     = ", "###.####", &records::ElementRecord::inclination, nullptr, "Inclination     = "},
    {"R.A.A.N. (DEG.)        = ", "###.####", &records::ElementRecord::raan, nullptr, "R.A.A.N.        = "},
    {"ECCENTRICITY           = ", ".#######", &records::ElementRecord::eccentricity, nullptr, "Eccentricity    = "},
    {"ARG. OF PERIGEE (DEG.) = ", "###.####", &records::ElementRecord::argPerigee, nullptr, "Arg. of perigee = "},
    {"MEAN ANOMALY (DEG.)    = ", "###.####", &records::ElementRecord::meanAnomaly, nullptr, "Mean anomaly    = "},
    {"MEAN MOTION (ORB/DAY)  = ", "###.########", nullptr, &records::ElementRecord::meanMotion, "Mean motion     = "},
    {"EPOCH ORBIT NO.        = ", "######", &records::ElementRecord::epochOrbit, nullptr, "Epoch orbit no. = "},
    {"BEACON FREQUENCY (Mhz) = ", "###.###", &records::ElementRecord::beaconFreq, nullptr, "Beacon Frequ.   = "},
}};

constexpr std::string_view kDesignationPrompt = "SATELLITE DESIGNATION  = ";

console::BasicNumber fieldValue(const records::ElementRecord& r, const NumberField& f) {
  return f.single ? console::single(r.*f.single) : console::dbl(r.*f.wide);
}

// A value stored into a single field; one beyond the range of the single
// reals is BASIC's run-time error Overflow, as on the assignment it was.
float toSingle(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max())
    throw platform::DosError(platform::kOverflow, "Overflow: element value");
  return static_cast<float>(value);
}

void setFieldValue(records::ElementRecord& r, const NumberField& f, double value) {
  if (f.single) {
    r.*f.single = toSingle(value);
  } else {
    r.*f.wide = value;
  }
}

const console::EntryForm kFormEntry{.question = false, .stayOnLine = true};

// The designation line. An empty answer keeps `kept`, which is written
// after the prompt.
// Mend: on DOS Enter after N at "ALL CORRECT ?" kept the name of the slot read last; here the name
// just typed (docs/fidelity.md, Maintenance).
void enterDesignation(Pc& pc, MaintenanceState& m, const std::string& kept) {
  const std::string answer = console::enterText(pc, kDesignationPrompt, kFormEntry);
  if (answer.empty()) {
    console::print(pc, kept);
    m.working.name = kept;
  } else {
    m.working.name = answer;
  }
  console::printLine(pc);
  m.working.name = basic::upperCase(m.working.name);
}

void enterNumberField(Pc& pc, MaintenanceState& m, const NumberField& f) {
  const std::string answer = console::enterText(pc, f.prompt, kFormEntry);
  if (answer.empty()) {
    if (f.mask.empty()) {
      console::printFree(pc, fieldValue(m.working, f));
    } else {
      console::printUsing(pc, f.mask, {fieldValue(m.working, f)});
    }
  } else {
    setFieldValue(m.working, f, console::valueOf(answer));
  }
  console::printLine(pc);
}

void writeFormHeading(Pc& pc) {
  platform::setColor(pc.screen, platform::cga::kLightRed);
  platform::locate(pc.screen, 2, 26);
  console::print(pc, "ENTER NEW DATA or ");
  console::print(pc, console::kEnterSymbol);
  console::printLine(pc, " for unchanged DATA    ");
  platform::setColor(pc.screen, platform::cga::kYellow);
}

// The satellite names of the listing end at the first slot whose name
// begins with a code below 33 or above 90; the slot is read into the buffer.
bool slotIsListed(MaintenanceState& m, int n) {
  readSlot(m, n);
  return !records::endsListing(m.buffer);
}

// Pads a message row with blanks from `col`, as the position question does
// before it is asked again.
void blankRowFrom(Pc& pc, int row, int col) { console::blankAt(pc, row, col, 40); }

}  // namespace

// --- the dialogues ---

SearchAnswer askWhichSatellite(Pc& pc, MaintenanceState& m) {
  platform::locate(pc.screen, 14, 35);
  const std::string answer = console::enterText(pc, "WHICH SATELLITE ? ", console::EntryForm{.question = true});
  if (answer.empty()) {
    showTryAgain(pc, "NONAME, try again");
    return SearchAnswer::NoName;
  }
  m.searchName = answer;
  findByName(m);  // upper-cases the search name, leaves the stop slot in the buffer
  return records::nameField(m.buffer) == searchKey(m.searchName) ? SearchAnswer::Found : SearchAnswer::NotFound;
}

// Mend: on DOS refused digits above the range showed through the next answer; here the answer is
// blanked as below 1 (docs/fidelity.md, Maintenance).
void askInsertPosition(Pc& pc, MaintenanceState& m) {
  const int firstFree = m.currentSlot;
  console::printAt(pc, 19, 25, "Do you wish to insert the record");
  for (;;) {
    console::printAt(pc, 20, 25, "in a specific position (Y/N) ");
    const int markerCol = pc.screen.cursorCol;
    writeKeyMarker(pc, 20, markerCol);
    const int choice = console::chooseKey(pc, kYesNo);
    eraseKeyMarker(pc, 20, markerCol);
    if (isNo(choice)) return;
    if (!isYes(choice)) {
      console::errorBeep(pc);
      continue;
    }
    for (;;) {
      console::printAt(pc, 21, 25, "Which position ( 1 TO ");
      console::printFree(pc, console::single(static_cast<float>(firstFree - 1)));
      console::print(pc, ")");
      const int position = console::enterInteger(pc, "", console::EntryForm{.question = true});
      if (position < 1) {
        console::errorBeep(pc);
        blankRowFrom(pc, 21, 25);
        break;  // back to the Y/N question
      }
      if (position > firstFree - 1) {
        console::errorBeep(pc);
        // The refused answer would otherwise show through the next one.
        blankRowFrom(pc, 21, 25);
        continue;
      }
      m.currentSlot = static_cast<std::int16_t>(position);
      // Slots P..19 move one place down; the old slot 20 is lost. Slot P
      // keeps its record until the new one is written over it.
      openGap(m, position);
      return;
    }
  }
}

void showElements(Pc& pc, MaintenanceState& m) {
  platform::cls(pc.screen);
  decodeRecord(m);
  console::print(pc, "Satellite       = ");
  console::printLine(pc, records::nameField(m.buffer));
  for (const NumberField& f : kNumberFields) {
    console::print(pc, f.label);
    console::printFree(pc, fieldValue(m.working, f));
    console::printLine(pc);
  }
  console::printLine(pc);
}

bool editElements(Pc& pc, MaintenanceState& m, bool withHeading) {
  // The first time round, Enter at the designation keeps the name of the
  // slot read last; after N every field, the designation included, offers
  // the value just entered.
  std::string keptName = records::nameField(m.buffer);
  for (;;) {
    if (withHeading) writeFormHeading(pc);
    enterDesignation(pc, m, keptName);
    for (const NumberField& f : kNumberFields) enterNumberField(pc, m, f);
    console::printLine(pc);
    console::printLine(pc, "ALL CORRECT ? (Y/N) ");
    if (askYesNo(pc)) return writeSlot(pc, m, m.currentSlot);
    platform::cls(pc.screen);
    withHeading = true;
    keptName = m.working.name;
  }
}

void addSatellite(Pc& pc, MaintenanceState& m) {
  m.searchName.clear();
  findByName(m);  // stops at the first free slot, or 21
  askInsertPosition(pc, m);
  blankRecord(pc, m);
  console::printLine(pc);
  console::printLine(pc, "New SATELLITE. Enter following DATA:");
  console::printLine(pc);
  showFiledNotice(pc, editElements(pc, m, false));
}

void changeSatellite(Pc& pc, MaintenanceState& m) {
  const SearchAnswer answer = askWhichSatellite(pc, m);
  if (answer == SearchAnswer::NoName) return;
  if (answer == SearchAnswer::NotFound) {
    showTryAgain(pc, "SATELLITE not found");
    return;
  }
  showElements(pc, m);
  console::printLine(pc, "CHANGE ELEMENTS OF THIS SATELLITE ? (Y/N) ");
  const bool change = askYesNo(pc);
  platform::cls(pc.screen);
  if (!change) return;
  showFiledNotice(pc, editElements(pc, m, true));
}

void deleteSatellite(Pc& pc, MaintenanceState& m) {
  const SearchAnswer answer = askWhichSatellite(pc, m);
  if (answer == SearchAnswer::NoName) return;
  if (answer == SearchAnswer::NotFound) {
    showTryAgain(pc, "SATELLITE not found");
    return;
  }
  platform::setColor(pc.screen, platform::cga::blinking(platform::cga::kLightRed));
  console::printAt(pc, 22, 25, "DELETE, are YOU sure ?? (Y/N) ");
  platform::setColor(pc.screen, platform::cga::kYellow);
  if (!askYesNo(pc)) {
    platform::cls(pc.screen);
    return;
  }
  showFiledNotice(pc, deleteSlot(pc, m, m.currentSlot));
}

void reviewCatalogue(Pc& pc, MaintenanceState& m) {
  for (int n = 1; n <= records::kCatalogueSlots; ++n) {
    m.currentSlot = static_cast<std::int16_t>(n);
    if (!slotIsListed(m, n)) break;
    m.editedFrom = m.buffer;
    showElements(pc, m);
    console::printLine(pc);
    console::printLine(pc, "ALL CORRECT ? (Y/N) ");
    if (!askYesNo(pc)) {
      platform::cls(pc.screen);
      // A written change shows no notice in the pass; one not written does.
      if (!editElements(pc, m, true)) showFiledNotice(pc, false);
    }
  }
  platform::cls(pc.screen);
}

namespace {

void drawMenu(Pc& pc) {
  console::printAt(pc, 7, 35, "(A) Add a satellite");
  console::printAt(pc, 8, 35, "(D) Delete a satellite");
  console::printAt(pc, 9, 35, "(C) Change elements");
  console::printAt(pc, 10, 35, "(L) List satellite elements");
  console::printAt(pc, 11, 35, "(R) Return to MAIN MENUE");
  console::printAt(pc, 12, 35, "select    <A,D,C,L,R> -->");
}

enum class MenuChoice { Add, Delete, Change, List, Return };

MenuChoice chooseMenuKey(Pc& pc) {
  for (;;) {
    writeKeyMarker(pc, 12, 61);
    const int choice = console::chooseKey(pc, kMenuKeys);
    eraseKeyMarker(pc, 12, 61);
    switch ((choice + 1) / 2) {  // "RrAaCcDdLl": a pair of positions per key
      case 1: return MenuChoice::Return;
      case 2: return MenuChoice::Add;
      case 3: return MenuChoice::Change;
      case 4: return MenuChoice::Delete;
      case 5: return MenuChoice::List;
      default: console::errorBeep(pc);
    }
  }
}

// Closes the element file however the path ends; a failure that falls to
// the program-wide trap leaves no file open behind it.
struct ElementFileGuard {
  MaintenanceState& m;
  ~ElementFileGuard() { closeElementFile(m); }
};

}  // namespace

void runMaintenance(Pc& pc) {
  MaintenanceState m;
  ElementFileGuard guard{m};
  showCatalogue(pc, m, CatalogueEntry::Full);
  for (;;) {
    drawMenu(pc);
    switch (chooseMenuKey(pc)) {
      case MenuChoice::Add: addSatellite(pc, m); break;
      case MenuChoice::Delete: deleteSatellite(pc, m); break;
      case MenuChoice::Change: changeSatellite(pc, m); break;
      case MenuChoice::List: reviewCatalogue(pc, m); break;
      case MenuChoice::Return: return;
    }
    showCatalogue(pc, m, CatalogueEntry::ListingOnly);
  }
}

}  // namespace data
