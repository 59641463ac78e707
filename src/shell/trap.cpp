#include "shell/trap.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shell/console.h"
#include "shell/startup.h"

namespace shell {
namespace {

constexpr std::string_view kMissingFilesTune = "L3 O2 G L5 A L4 GFED L2 C";

// The start-up trap on a missing data file: its message and the rule,
// at the top of a cleared screen, and the descending tune.
constexpr std::string_view kMissingFilesRule = "Files SATKEPN, SATBODN and SATMAP must be in default drive !";

void showMissingFile(Pc& pc, int location) {
  platform::cls(pc.screen);
  printLine(pc, missingFileMessage(location));
  printLine(pc, kMissingFilesRule);
  playTune(pc, kMissingFilesTune);
}

// The program-wide trap: location and code at the cursor, the code in
// the next print zone, as PRINT ERL, ERR writes them.
void showTrapLine(Pc& pc, const ProgramHalt& halt) {
  printFree(pc, single(static_cast<float>(halt.location)));
  nextPrintZone(pc);
  printFree(pc, single(static_cast<float>(halt.code)));
  printLine(pc);
}

}  // namespace

ProgramHalt trapFailure(int location, const platform::DosError& e) {
  return ProgramHalt{location, e.code, false};
}

std::string stopNotice(const ProgramHalt& halt) {
  return "STOP at location " + std::to_string(halt.location) + ", error code " +
         std::to_string(halt.code);
}

int haltProgram(Pc& pc, const ProgramHalt& halt) {
  if (halt.startupNotFound) {
    showMissingFile(pc, halt.location);
  } else {
    showTrapLine(pc, halt);
  }
  printLine(pc, stopNotice(halt));
  printLine(pc, "Hit any key to return to system");
  // What stopped the program stays readable after the screen is given back.
  if (halt.startupNotFound) pc.lastWords = {missingFileMessage(halt.location), std::string(kMissingFilesRule)};
  pc.lastWords.push_back(stopNotice(halt));
  platform::pumpInput(pc);
  platform::discardTypeAhead(pc.keyboard);
  platform::waitKey(pc);
  return kHaltExitStatus;
}

}  // namespace shell
