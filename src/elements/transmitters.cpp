// SPDX-License-Identifier: GPL-3.0-or-later
#include "elements/transmitters.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace elements {

namespace {

using nlohmann::json;

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF, which a plain char above 127 can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A missing key, null and a value of another type all give an empty string, so get is never called
// on a type it would throw for.
std::string textField(const json& o, const char* name) {
  auto it = o.find(name);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A frequency field: absent or null is none; anything else must be a
// positive finite number (SatNOGS DB gives whole Hz).
bool frequencyField(const json& o, const char* name, std::optional<double>& out, std::string& why) {
  auto it = o.find(name);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_number()) {
    why = std::string(name) + " is not a number";
    return false;
  }
  const double v = it->get<double>();
  // The upper bound is inclusive: exactly 3e12 passes. On refusal out stays unset and why names
  // the field.
  if (!std::isfinite(v) || v <= 0 || v > 3e12) {
    why = std::string(name) + " is out of range";
    return false;
  }
  out = v;
  return true;
}

// Strict about uuid, catalogue number and frequencies, lenient about the rest: a bad text field
// becomes empty and a bad flag false. The first failed check sets why and drops the entry.
std::optional<Transmitter> entryOf(const json& o, std::string& why) {
  if (!o.is_object()) {
    why = "not an object";
    return std::nullopt;
  }
  Transmitter t;
  t.uuid = textField(o, "uuid");
  if (t.uuid.empty()) {
    why = "no uuid";
    return std::nullopt;
  }
  auto norad = o.find("norad_cat_id");
  // The type test must come before get, which throws on a string or null. A number written as
  // 25544.0 is a float to the parser and is refused too.
  if (norad == o.end() || !norad->is_number_integer() || norad->get<long>() <= 0 || norad->get<long>() > 999999999) {
    why = "no catalogue number (norad_cat_id)";
    return std::nullopt;
  }
  t.catalogueNumber = norad->get<long>();
  t.description = textField(o, "description");
  t.type = textField(o, "type");
  t.mode = textField(o, "mode");
  t.status = textField(o, "status");
  auto alive = o.find("alive");
  t.alive = alive != o.end() && alive->is_boolean() && alive->get<bool>();
  auto invert = o.find("invert");
  t.invert = invert != o.end() && invert->is_boolean() && invert->get<bool>();
  if (!frequencyField(o, "uplink_low", t.uplinkLowHz, why) || !frequencyField(o, "uplink_high", t.uplinkHighHz, why) ||
      !frequencyField(o, "downlink_low", t.downlinkLowHz, why) ||
      !frequencyField(o, "downlink_high", t.downlinkHighHz, why) || !frequencyField(o, "baud", t.baud, why))
    return std::nullopt;
  return t;
}

// SatNOGS DB gives whole Hz as integers: written back the same way.
nlohmann::ordered_json nullable(const std::optional<double>& v) {
  if (!v) return nullptr;
  // 145800000.0 is written as 145800000, while 1200.5 stays a fraction. Below 9e15 a double holds
  // whole numbers exactly and the cast cannot overflow.
  if (*v == std::floor(*v) && std::abs(*v) < 9e15) return static_cast<std::int64_t>(*v);
  return *v;
}

}  // namespace

bool looksLikeTransmitterList(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos || text[i] != '[') return false;
  // The first object, cheaply: its keys lie within the first few KB.
  std::string_view head = text.substr(i, 8192);
  // A plain text search without parsing, so an empty array is not recognised, and one OBJECT_NAME
  // key within the window rules the text out.
  return head.find("\"uuid\"") != std::string_view::npos && head.find("\"norad_cat_id\"") != std::string_view::npos &&
         head.find("\"OBJECT_NAME\"") == std::string_view::npos;
}

TransmitterRead readTransmitters(std::string_view text) {
  TransmitterRead r;
  if (text.size() > kLargestTransmitterList) {
    r.refused = true;
    r.why = "larger than 32 MiB";
    return r;
  }
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // next.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) {
    r.refused = true;
    r.why = "not a JSON array of transmitters";
    return r;
  }
  std::size_t n = 0;
  for (const json& entry : doc) {
    // Counted before the entry is read, skipped ones included, so the number in a problem line is
    // the 1-based position in the array.
    ++n;
    std::string why;
    if (std::optional<Transmitter> t = entryOf(entry, why))
      r.transmitters.push_back(std::move(*t));
    else
      r.problems.push_back("entry " + std::to_string(n) + ": " + why + " (entry skipped)");
  }
  return r;
}

std::string transmittersJson(const std::vector<Transmitter>& list) {
  // The ordered type keeps the keys as inserted below; plain json would sort them by name.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Transmitter& t : list) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["uuid"] = t.uuid;
    o["description"] = t.description;
    o["alive"] = t.alive;
    o["type"] = t.type;
    // An absent frequency becomes null, which frequencyField reads back as absent.
    o["uplink_low"] = nullable(t.uplinkLowHz);
    o["uplink_high"] = nullable(t.uplinkHighHz);
    o["downlink_low"] = nullable(t.downlinkLowHz);
    o["downlink_high"] = nullable(t.downlinkHighHz);
    o["mode"] = t.mode;
    o["invert"] = t.invert;
    o["baud"] = nullable(t.baud);
    o["norad_cat_id"] = t.catalogueNumber;
    o["status"] = t.status;
    out.push_back(o);
  }
  // dump throws on text that is not valid UTF-8.
  return out.dump(1) + "\n";
}

// The result points into the caller's vector and lasts only while that is unchanged. Catalogue
// numbers are not compared here, so the list must already be one satellite's.
const Transmitter* chooseTransmitter(const std::vector<Transmitter>& ofSatellite, const std::string& name) {
  if (!name.empty()) {
    // The uuid, then the whole description ("FM Voice" is not "FM Voice
    // Repeater"), then a part of one.
    const std::string wanted = lower(name);
    // A separate pass lets a whole match late in the list win over a partial one before it. The
    // uuid must match in case, and entries that are not alive count too.
    for (const Transmitter& t : ofSatellite)
      if (t.uuid == name || lower(t.description) == wanted) return &t;
    for (const Transmitter& t : ofSatellite)
      if (lower(t.description).find(wanted) != std::string::npos) return &t;
    return nullptr;
  }
  for (const Transmitter& t : ofSatellite)
    if (t.alive && (t.type == "Transceiver" || t.type == "Transponder")) return &t;
  for (const Transmitter& t : ofSatellite)
    if (t.alive && t.downlinkLowHz) return &t;
  return nullptr;
}

}  // namespace elements
