// SPDX-License-Identifier: GPL-3.0-or-later
// Element and station files for the scenario tests, made with the record
// codecs in a temporary folder that is removed afterwards.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace test_support {

inline records::ElementRecord satellite(const std::string& name, float year = 90) {
  return elementSet(name, year, 105.5, 57.0f, 120.25f, 0.6f, 190.5f, 45.0f, 2.05870021, 4321, 145.81f);
}

inline std::string record(const std::string& name, float year = 90) {
  return text(records::encodeRecord(satellite(name, year)));
}
inline std::string terminator() { return text(records::terminatorRecord()); }
inline std::string blankSlot() { return text(records::blankRecordBytes()); }
inline std::string zeroSlot() { return std::string(records::kRecordBytes, '\0'); }

// The element file of the converter: the satellites and the END record.
inline std::string converterFile(const std::vector<std::string>& names, float year = 90) {
  std::string bytes;
  for (const std::string& n : names) bytes += record(n, year);
  return bytes + terminator();
}

// Slot n (from 1) of an element file's bytes; zeros past its end.
inline std::string slotOf(const std::string& file, int n) {
  const std::size_t at = static_cast<std::size_t>(n - 1) * records::kRecordBytes;
  if (at >= file.size()) return zeroSlot();
  std::string s = file.substr(at, records::kRecordBytes);
  s.resize(records::kRecordBytes, '\0');
  return s;
}

inline std::string stationFile(const std::string& callSign, const std::string& location, double height_m,
                               float westLongitude, float latitude) {
  return text(records::encodeStation(groundStation(callSign, location, height_m, westLongitude, latitude)));
}

// Open file descriptors of this process (a leak shows as a larger count).
inline int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace test_support
