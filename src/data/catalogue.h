// The in-memory catalogue and its reload from SATKEPN.DAT with the epoch test.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "data/element_record.h"
#include "platform/pc.h"

namespace data {

using platform::Pc;

struct ElementCatalogue {
  std::array<ElementRecord, kCatalogueSlots> entries{};  // entries[0] is entry 1; names cut at the first blank
  int stopSlot = 1;          // slot the reload stopped at, 21 after 20 entries
  std::string stopName;      // "END", "" (blank slot) or the name of the failing slot
  bool passed = false;       // the epoch test
  int count() const { return stopSlot - 1; }
};

// Reload the catalogue; every epoch year must be the current two-digit year
// or the year before. On a failure shows the message at the cursor, pauses
// 3 seconds (a key ends the pause) and answers false.
bool reloadForYear(Pc& pc, ElementCatalogue& catalogue, float currentYear);

// The entries the reload would take (slots 1 to 20, up to the END record,
// a blank slot or a slot past the end of the file), without the epoch
// test: the command-line modes skip an old element set and go on.
std::vector<ElementRecord> readCatalogueEntries(Pc& pc);

}  // namespace data
