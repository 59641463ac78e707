// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program by a halt: the missing-file messages of the
// start-up checks or the line of the program-wide trap, then the stop
// notice and one key.
#pragma once
#include "platform/error.h"
#include "platform/pc.h"
#include "state/vellor.h"

namespace shell {

constexpr int kHaltExitStatus = 1;

// The halt of a failure no path handles itself, at `location`.
state::ProgramHalt trapFailure(int location, const platform::DosError& e);

// Shows what stopped the program and waits for a key; answers the exit
// status of a halted program.
int haltProgram(platform::Pc& pc, const state::ProgramHalt& halt);

// "STOP at location 180, error code 61" (the first line of the stop notice).
std::string stopNotice(const state::ProgramHalt& halt);

}  // namespace shell
