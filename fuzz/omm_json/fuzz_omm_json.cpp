// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on any text: no crash, and every set it gives keeps to
// fuzz::checkSets (its lines, and its bulletin entry read back as itself).
#include <cstdint>
#include <string_view>

#include "../elements_round_trip.h"
#include "elements/omm.h"
#include "elements/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::checkSets(elements::readOmmJson(text));
  return 0;
}
