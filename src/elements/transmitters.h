// SPDX-License-Identifier: GPL-3.0-or-later
// The transmitters of satellites as SatNOGS DB lists them (its API's
// /api/transmitters/ answer: a JSON array of objects), and the file
// `transmitters.json` of a data folder, which keeps the same objects for
// the satellites of the bulletin. Frequencies are Hz, as SatNOGS DB gives
// them; a field it leaves empty (null) is absent here.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace elements {

struct Transmitter {
  std::string uuid;         // SatNOGS DB's identifier of the entry
  std::string description;  // "Mode V/U FM", "CW beacon"
  std::string type;         // "Transmitter", "Transceiver" or "Transponder"
  std::string mode;         // "FM", "CW", "USB", "BPSK", ...
  std::string status;       // "active", "inactive", "invalid"
  bool alive = false;
  bool invert = false;  // a transponder whose uplink's low edge comes down at the downlink's high edge
  std::optional<double> uplinkLowHz, uplinkHighHz, downlinkLowHz, downlinkHighHz;
  std::optional<double> baud;
  long catalogueNumber = 0;  // norad_cat_id
};

// Whether a text is such a list: a JSON array whose first object has
// "uuid" and "norad_cat_id" (told by content, as the element forms are).
bool looksLikeTransmitterList(std::string_view text);

struct TransmitterRead {
  std::vector<Transmitter> transmitters;
  std::vector<std::string> problems;  // "entry 12: downlink_low is not a number (entry skipped)"
  bool refused = false;               // not a JSON array at all, or larger than the limit
  std::string why;                    // when refused
};

// Largest list taken, bytes (SatNOGS DB's whole list is about 2 MB).
constexpr std::size_t kLargestTransmitterList = 32u << 20;

// Reads the list; an entry without a uuid or a catalogue number, or with a
// frequency that is not a positive number, is skipped with a line.
TransmitterRead readTransmitters(std::string_view json);

// The file of a data folder: the entries given, in SatNOGS DB's names,
// one JSON document.
std::string transmittersJson(const std::vector<Transmitter>& list);

// The transmitter a user names (`--transmitter`): the uuid, or the
// description, case-insensitive, whole or else a part of it; the first of
// the satellite's entries that matches. Without a name, the first alive transceiver or transponder,
// else the first alive transmitter. Null when none.
const Transmitter* chooseTransmitter(const std::vector<Transmitter>& ofSatellite, const std::string& name);

}  // namespace elements
