// SPDX-License-Identifier: GPL-3.0-or-later
// The transmitters of a data folder: its `transmitters.json`, as getbul
// keeps it from SatNOGS DB for the satellites of the bulletin.
#pragma once
#include <ostream>
#include <vector>

#include "elements/transmitters.h"
#include "platform/pc.h"

namespace cli {

constexpr const char* kTransmittersFile = "transmitters.json";

// The entries of the folder's file (none when there is no file). Entries
// that cannot be used are said on `err`, one line each, and left out; a
// file that is no such list is said in one line and gives none.
std::vector<elements::Transmitter> folderTransmitters(const platform::Pc& pc, std::ostream& err);

// The entries of one satellite, by its catalogue number, in the file's order.
std::vector<elements::Transmitter> transmittersOf(const std::vector<elements::Transmitter>& all, long catalogueNumber);

}  // namespace cli
