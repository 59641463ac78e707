// SPDX-License-Identifier: GPL-3.0-or-later
// The 56-byte record of SATKEPN.DAT: name 0-9, int16 year 10, double epoch
// day 12, singles 20-39, double mean motion 40, singles 48-55. All numbers
// little-endian, whatever the host.
#include "records/element_record.h"

#include <cmath>
#include <cstring>

#include "basic/basic.h"
#include "basic/fields.h"
#include "platform/error.h"

namespace records {

namespace {

// CINT to a 16-bit integer: nearest whole number, a half to the even one;
// outside -32768..32767 it is the run-time error Overflow.
std::int16_t yearToInt16(float year) {
  double rounded = basic::basicCint(static_cast<double>(year));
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
  basic::putLittle<std::int16_t>(b, 10, yearToInt16(r.epochYear));
  basic::putLittle<double>(b, 12, r.epochDay);
  basic::putLittle<float>(b, 20, r.inclination);
  basic::putLittle<float>(b, 24, r.raan);
  basic::putLittle<float>(b, 28, r.eccentricity);
  basic::putLittle<float>(b, 32, r.argPerigee);
  basic::putLittle<float>(b, 36, r.meanAnomaly);
  basic::putLittle<double>(b, 40, r.meanMotion);
  basic::putLittle<float>(b, 48, r.epochOrbit);
  basic::putLittle<float>(b, 52, r.beaconFreq);
  return b;
}

ElementRecord decodeRecord(const RecordBytes& b) {
  ElementRecord r;
  r.name = nameField(b);
  r.epochYear = static_cast<float>(basic::getLittle<std::int16_t>(b, 10));
  r.epochDay = basic::getLittle<double>(b, 12);
  r.inclination = basic::getLittle<float>(b, 20);
  r.raan = basic::getLittle<float>(b, 24);
  r.eccentricity = basic::getLittle<float>(b, 28);
  r.argPerigee = basic::getLittle<float>(b, 32);
  r.meanAnomaly = basic::getLittle<float>(b, 36);
  r.meanMotion = basic::getLittle<double>(b, 40);
  r.epochOrbit = basic::getLittle<float>(b, 48);
  r.beaconFreq = basic::getLittle<float>(b, 52);
  return r;
}

RecordBytes terminatorRecord() { return namedEmptyRecord("END"); }

RecordBytes blankRecordBytes() { return namedEmptyRecord(""); }

std::string nameField(const RecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), kNameBytes);
}

bool endsListing(const RecordBytes& bytes) { return bytes[0] < 33 || bytes[0] > 90; }

std::string catalogueName(const std::string& field) { return field.substr(0, field.find(' ')); }

// Mend: on DOS a hopeless element set showed %NaN and stopped the map; here it is marked not
// usable and the others go on (docs/fidelity.md, Elements that cannot give a position).
bool elementsUsable(const ElementRecord& r) {
  constexpr double kLowestMeanMotion = 0.05;   // revolutions a day: 20 days a revolution
  constexpr double kHighestMeanMotion = 20.0;  // revolutions a day: below the Earth's surface beyond
  constexpr float kHighestEccentricity = 0.99f;
  constexpr float kHighestInclination = 180.0f;  // degrees
  const double numbers[] = {r.epochYear,  r.epochDay,    r.inclination, r.raan,       r.eccentricity,
                            r.argPerigee, r.meanAnomaly, r.meanMotion,  r.epochOrbit, r.beaconFreq};
  for (double x : numbers)
    if (!std::isfinite(x)) return false;
  return r.meanMotion >= kLowestMeanMotion && r.meanMotion <= kHighestMeanMotion && r.eccentricity >= 0 &&
         r.eccentricity <= kHighestEccentricity && r.inclination >= 0 && r.inclination <= kHighestInclination;
}

}  // namespace records
