// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main program: the three data-file checks, the program
// run from restart to restart, and the exit status it ends with.
#pragma once
#include <string>

#include "platform/pc.h"
#include "state/vellor.h"

namespace shell {

// Location numbers of the program-wide trap.
constexpr int kElementFileCheck = 80;
constexpr int kStationFileCheck = 90;
constexpr int kMapFileCheck = 100;
constexpr int kMainMenuLocation = 180;  // the main menu and every path reached from it

// "SATKEPN.DAT NOT FOUND" for check 80, and so on.
std::string missingFileMessage(int location);

// The start-up sequence from the file checks on: SATKEPN.DAT, SATBODN.DAT
// and SATMAP.DAT must exist, in that order. The first missing one throws
// state::ProgramHalt (startupNotFound); any other file failure is thrown on as a
// DosError with v.location naming the check.
void restartProgram(state::Vellor& v);

// The whole program: start-up, main menu, paths, restarts after
// maintenance. Answers 0 after Esc, non-zero after a halt.
int runVellor(platform::Pc& pc);

}  // namespace shell
