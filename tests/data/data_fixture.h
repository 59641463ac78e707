// Element and station files for the scenario tests, made with the record
// codecs in a temporary folder that is removed afterwards.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/element_record.h"
#include "data/station.h"

namespace fixture {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellor-h5-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path / name); }
};

template <typename Bytes>
std::string text(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline data::ElementRecord satellite(const std::string& name, float year = 90) {
  data::ElementRecord r;
  r.name = name;
  r.epochYear = year;
  r.epochDay = 105.5;
  r.inclination = 57.0f;
  r.raan = 120.25f;
  r.eccentricity = 0.6f;
  r.argPerigee = 190.5f;
  r.meanAnomaly = 45.0f;
  r.meanMotion = 2.05870021;
  r.epochOrbit = 4321;
  r.beaconFreq = 145.81f;
  return r;
}

inline std::string record(const std::string& name, float year = 90) {
  return text(data::encodeRecord(satellite(name, year)));
}
inline std::string terminator() { return text(data::terminatorRecord()); }
inline std::string blankSlot() { return text(data::blankRecordBytes()); }
inline std::string zeroSlot() { return std::string(data::kRecordBytes, '\0'); }

// The element file of the converter: the satellites and the END record.
inline std::string converterFile(const std::vector<std::string>& names, float year = 90) {
  std::string bytes;
  for (const std::string& n : names) bytes += record(n, year);
  return bytes + terminator();
}

// Slot n (from 1) of an element file's bytes; zeros past its end.
inline std::string slotOf(const std::string& file, int n) {
  const std::size_t at = static_cast<std::size_t>(n - 1) * data::kRecordBytes;
  if (at >= file.size()) return zeroSlot();
  std::string s = file.substr(at, data::kRecordBytes);
  s.resize(data::kRecordBytes, '\0');
  return s;
}

inline std::string stationFile(const std::string& callSign, const std::string& location,
                               double height_m, float westLongitude, float latitude) {
  data::GroundStation s;
  s.callSign = callSign;
  s.location = location;
  s.height = height_m;
  s.westLongitude = westLongitude;
  s.latitude = latitude;
  return text(data::encodeStation(s));
}

// Open file descriptors of this process (a leak shows as a larger count).
inline int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace fixture
