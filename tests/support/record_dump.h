// SPDX-License-Identifier: GPL-3.0-or-later
// A readable dump of an element file: one line per 56-byte record, each
// field's bytes in file order as hex, with the decoded values beside.
#pragma once
#include <cstdio>
#include <string>

#include "records/element_record.h"

inline std::string hexBytes(const std::string& bytes, std::size_t from, std::size_t n) {
  std::string out;
  char b[3];
  for (std::size_t i = from; i < from + n && i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[i]));
    out += b;
  }
  return out;
}

inline std::string dumpElementFile(const std::string& bytes) {
  std::string out;
  const std::size_t n = records::kRecordBytes;
  for (std::size_t at = 0; at + n <= bytes.size(); at += n) {
    records::RecordBytes rec{};
    for (std::size_t i = 0; i < n; ++i) rec[i] = static_cast<std::uint8_t>(bytes[at + i]);
    records::ElementRecord r = records::decodeRecord(rec);
    std::string name;
    for (char c : r.name) name += (c >= 32 && c < 127) ? c : '?';
    char line[512];
    std::snprintf(
        line, sizeof line,
        "\"%s\" year %s day %s incl %s raan %s ecc %s argp %s ma %s mm %s orbit %s beacon %s\n"
        "    = %g %.17g %.9g %.9g %.9g %.9g %.9g %.17g %.9g %.9g\n",
        name.c_str(), hexBytes(bytes, at + 10, 2).c_str(), hexBytes(bytes, at + 12, 8).c_str(),
        hexBytes(bytes, at + 20, 4).c_str(), hexBytes(bytes, at + 24, 4).c_str(), hexBytes(bytes, at + 28, 4).c_str(),
        hexBytes(bytes, at + 32, 4).c_str(), hexBytes(bytes, at + 36, 4).c_str(), hexBytes(bytes, at + 40, 8).c_str(),
        hexBytes(bytes, at + 48, 4).c_str(), hexBytes(bytes, at + 52, 4).c_str(), static_cast<double>(r.epochYear),
        r.epochDay, static_cast<double>(r.inclination), static_cast<double>(r.raan),
        static_cast<double>(r.eccentricity), static_cast<double>(r.argPerigee), static_cast<double>(r.meanAnomaly),
        r.meanMotion, static_cast<double>(r.epochOrbit), static_cast<double>(r.beaconFreq));
    out += line;
  }
  if (std::size_t rest = bytes.size() % n) out += "trailing " + hexBytes(bytes, bytes.size() - rest, rest) + "\n";
  return out;
}
