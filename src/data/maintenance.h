// Catalogue maintenance, key U of the main menu: the maintenance menu beside
// the catalogue listing and the dialogues behind its keys.
#pragma once
#include "platform/pc.h"

namespace data {

// Opens the catalogue screen (full entry) and runs the maintenance menu
// until key R; the element file is closed again. The caller then restarts
// the program from its file checks.
void runMaintenance(platform::Pc& pc);

}  // namespace data
