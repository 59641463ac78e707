// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup.h"

#include <array>

#include "platform/error.h"
#include "platform/files.h"
#include "shell/menu.h"
#include "shell/trap.h"

namespace shell {
namespace {

struct DataFileCheck {
  int location;
  const char* name;
};

constexpr std::array<DataFileCheck, 3> kDataFileChecks{{
    {kElementFileCheck, "SATKEPN.DAT"},
    {kStationFileCheck, "SATBODN.DAT"},
    {kMapFileCheck, "SATMAP.DAT"},
}};

// One run from the file checks to Esc or to a restart. A failure that no
// path handles becomes the halt of the step it happened in.
MenuOutcome runFromStartup(platform::Pc& pc) {
  state::Vellor v(pc);  // every program variable starts at zero or empty text
  try {
    restartProgram(v);
    return showMainMenu(v);
  } catch (const platform::DosError& e) {
    throw trapFailure(v.location, e);
  }
}

}  // namespace

std::string missingFileMessage(int location) {
  for (const DataFileCheck& c : kDataFileChecks) {
    if (c.location == location) return std::string(c.name) + " NOT FOUND";
  }
  return {};
}

void restartProgram(state::Vellor& v) {
  for (const DataFileCheck& c : kDataFileChecks) {
    v.location = c.location;
    try {
      platform::checkFileExists(v.pc.files, c.name);
    } catch (const platform::DosError& e) {
      if (e.code != platform::kFileNotFound) throw;
      throw state::ProgramHalt{c.location, e.code, true};
    }
  }
  // Nothing stays open: each check closed its file again.
}

int runVellor(platform::Pc& pc) {
  try {
    while (runFromStartup(pc) == MenuOutcome::Restart) {
    }
    return 0;
  } catch (const state::ProgramHalt& halt) {
    return haltProgram(pc, halt);
  }
}

}  // namespace shell
