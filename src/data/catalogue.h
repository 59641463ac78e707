// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's reload from SATKEPN.DAT with the epoch test.
#pragma once
#include <vector>

#include "records/catalogue.h"
#include "platform/pc.h"

namespace data {

using platform::Pc;

// Reload the catalogue; every epoch year must be the current two-digit year
// or the year before. On a failure shows the message at the cursor, pauses
// 3 seconds (a key ends the pause) and answers false.
bool reloadForYear(Pc& pc, records::ElementCatalogue& catalogue, float currentYear);

// The entries the reload would take (slots 1 to 20, up to the END record,
// a blank slot or a slot past the end of the file), without the epoch
// test: the command-line modes skip an old element set and go on.
std::vector<records::ElementRecord> readCatalogueEntries(Pc& pc);

}  // namespace data
