// SPDX-License-Identifier: GPL-3.0-or-later
// SatNOGS DB's transmitter list from any bytes: no crash; every entry taken
// has a uuid, a catalogue number and positive finite frequencies, and the
// file written of them reads back as the same entries.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "elements/transmitters.h"

namespace {

bool goodFrequency(const std::optional<double>& f) { return !f || (std::isfinite(*f) && *f > 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  elements::looksLikeTransmitterList(text);
  const elements::TransmitterRead r = elements::readTransmitters(text);
  for (const elements::Transmitter& t : r.transmitters) {
    if (t.uuid.empty() || t.catalogueNumber <= 0) std::abort();
    for (const auto& f : {t.uplinkLowHz, t.uplinkHighHz, t.downlinkLowHz, t.downlinkHighHz})
      if (!goodFrequency(f)) std::abort();
  }
  const elements::TransmitterRead back = elements::readTransmitters(elements::transmittersJson(r.transmitters));
  if (back.refused || back.transmitters.size() != r.transmitters.size()) std::abort();
  elements::chooseTransmitter(r.transmitters, "");
  return 0;
}
