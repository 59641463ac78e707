// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/trap.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "console/console.h"
#include "shell/startup.h"

namespace shell {
namespace {

constexpr std::string_view kMissingFilesTune = "L3 O2 G L5 A L4 GFED L2 C";

// The start-up trap on a missing data file: its message and the rule,
// at the top of a cleared screen, and the descending tune.
constexpr std::string_view kMissingFilesRule = "Files SATKEPN, SATBODN and SATMAP must be in default drive !";

// Mend: on DOS the halt only returned to DOS; here, after the key, a folder
// without an element file also learns how to make a data folder (docs/fidelity.md, The halt's text).
constexpr std::string_view kDataFolderHint =
    "vellor: this folder holds no SATKEPN.DAT, so it is not a data folder; make one with\n"
    "  vellor --init DIR   (the sample's satellites and station; --station LAT,LON,HEIGHT_M for yours)\n"
    "then cd DIR and start vellor there (see vellor --help).";

void showMissingFile(platform::Pc& pc, int location) {
  platform::cls(pc.screen);
  console::printLine(pc, missingFileMessage(location));
  console::printLine(pc, kMissingFilesRule);
  console::playTune(pc, kMissingFilesTune);
}

// The program-wide trap: location and code at the cursor, the code in
// the next print zone, as PRINT ERL, ERR writes them.
void showTrapLine(platform::Pc& pc, const state::ProgramHalt& halt) {
  console::printFree(pc, console::single(static_cast<float>(halt.location)));
  console::nextPrintZone(pc);
  console::printFree(pc, console::single(static_cast<float>(halt.code)));
  console::printLine(pc);
}

}  // namespace

state::ProgramHalt trapFailure(int location, const platform::DosError& e) {
  return state::ProgramHalt{location, e.code, false};
}

std::string stopNotice(const state::ProgramHalt& halt) {
  return "STOP at location " + std::to_string(halt.location) + ", error code " + std::to_string(halt.code);
}

int haltProgram(platform::Pc& pc, const state::ProgramHalt& halt) {
  if (halt.startupNotFound) {
    showMissingFile(pc, halt.location);
  } else {
    showTrapLine(pc, halt);
  }
  console::printLine(pc, stopNotice(halt));
  console::printLine(pc, "Hit any key to return to system");
  // What stopped the program stays readable after the screen is given back.
  if (halt.startupNotFound) pc.lastWords = {missingFileMessage(halt.location), std::string(kMissingFilesRule)};
  pc.lastWords.push_back(stopNotice(halt));
  if (halt.startupNotFound && halt.location == kElementFileCheck) pc.lastWords.push_back(std::string(kDataFolderHint));
  platform::pumpInput(pc);
  platform::discardTypeAhead(pc.keyboard);
  platform::waitKey(pc);
  return kHaltExitStatus;
}

}  // namespace shell
