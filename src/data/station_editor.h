// SPDX-License-Identifier: GPL-3.0-or-later
// The ground station editor behind key G of the main menu: shows record 1
// of SATBODN.DAT, takes new values field by field and writes them back.
#pragma once
#include "platform/pc.h"

namespace data {

// Returns when the user answers N; the main menu then redraws itself.
void editStation(platform::Pc& pc);

}  // namespace data
