// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory catalogue: the entries of SATKEPN.DAT as the last reload
// left them. Filled by data::reloadForYear; read by every path.
#pragma once
#include <array>
#include <string>

#include "records/element_record.h"

namespace records {

struct ElementCatalogue {
  std::array<ElementRecord, kCatalogueSlots> entries{};  // entries[0] is entry 1; names cut at the first blank
  int stopSlot = 1;                                      // slot the reload stopped at, 21 after 20 entries
  std::string stopName;                                  // "END", "" (blank slot) or the name of the failing slot
  bool passed = false;                                   // the epoch test
  // Entries whose elements cannot give a position (elementsUsable), marked
  // by the reload: tracking shows them without values, prediction refuses them.
  std::array<bool, kCatalogueSlots> unusable{};
  bool usable(int entry) const { return !unusable[static_cast<std::size_t>(entry - 1)]; }
  int count() const { return stopSlot - 1; }
};

}  // namespace records
