// The 56-byte record of SATKEPN.DAT: name 0-9, int16 year 10, double epoch
// day 12, singles 20-39, double mean motion 40, singles 48-55. All numbers
// little-endian, whatever the host.
#include "records/element_record.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/error.h"

namespace records {

namespace {

template <typename T>
void putLittle(RecordBytes& b, int offset, T value) {
  using U = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
  U bits = std::bit_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    b[static_cast<std::size_t>(offset) + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T getLittle(const RecordBytes& b, int offset) {
  using U = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits = static_cast<U>(bits | (static_cast<U>(b[static_cast<std::size_t>(offset) + i]) << (8 * i)));
  return std::bit_cast<T>(bits);
}

// CINT to a 16-bit integer: nearest whole number, a half to the even one;
// outside -32768..32767 it is the run-time error Overflow.
std::int16_t yearToInt16(float year) {
  double rounded = std::nearbyint(static_cast<double>(year));
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    throw platform::DosError(platform::kOverflow, "Overflow: epoch year");
  return static_cast<std::int16_t>(rounded);
}

RecordBytes namedEmptyRecord(const char* name) {
  RecordBytes b{};
  std::memset(b.data(), ' ', kNameBytes);
  std::memcpy(b.data(), name, std::strlen(name));
  return b;
}

}  // namespace

RecordBytes encodeRecord(const ElementRecord& r) {
  RecordBytes b{};
  for (int i = 0; i < kNameBytes; ++i)
    b[static_cast<std::size_t>(i)] =
        i < static_cast<int>(r.name.size()) ? static_cast<std::uint8_t>(r.name[static_cast<std::size_t>(i)]) : ' ';
  putLittle<std::int16_t>(b, 10, yearToInt16(r.epochYear));
  putLittle<double>(b, 12, r.epochDay);
  putLittle<float>(b, 20, r.inclination);
  putLittle<float>(b, 24, r.raan);
  putLittle<float>(b, 28, r.eccentricity);
  putLittle<float>(b, 32, r.argPerigee);
  putLittle<float>(b, 36, r.meanAnomaly);
  putLittle<double>(b, 40, r.meanMotion);
  putLittle<float>(b, 48, r.epochOrbit);
  putLittle<float>(b, 52, r.beaconFreq);
  return b;
}

ElementRecord decodeRecord(const RecordBytes& b) {
  ElementRecord r;
  r.name = nameField(b);
  r.epochYear = static_cast<float>(getLittle<std::int16_t>(b, 10));
  r.epochDay = getLittle<double>(b, 12);
  r.inclination = getLittle<float>(b, 20);
  r.raan = getLittle<float>(b, 24);
  r.eccentricity = getLittle<float>(b, 28);
  r.argPerigee = getLittle<float>(b, 32);
  r.meanAnomaly = getLittle<float>(b, 36);
  r.meanMotion = getLittle<double>(b, 40);
  r.epochOrbit = getLittle<float>(b, 48);
  r.beaconFreq = getLittle<float>(b, 52);
  return r;
}

RecordBytes terminatorRecord() { return namedEmptyRecord("END"); }

RecordBytes blankRecordBytes() { return namedEmptyRecord(""); }

std::string nameField(const RecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), kNameBytes);
}

bool endsListing(const RecordBytes& bytes) { return bytes[0] < 33 || bytes[0] > 90; }

std::string catalogueName(const std::string& field) { return field.substr(0, field.find(' ')); }

}  // namespace records
