// SPDX-License-Identifier: GPL-3.0-or-later
// One satellite's element set and its 56-byte record in SATKEPN.DAT
// (little-endian, IEEE single and double reals, 16-bit year, blank-padded
// name). This header is shared by the main program and the converter.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace records {

constexpr int kRecordBytes = 56;
constexpr int kCatalogueSlots = 20;
constexpr int kNameBytes = 10;
// The lock beside SATKEPN.DAT that catalogue maintenance and elconv take
// around each change of the file (platform::takeLock).
constexpr const char* kElementFileLock = "SATKEPN.LCK";
using RecordBytes = std::array<std::uint8_t, kRecordBytes>;

struct ElementRecord {
  std::string name;        // designation; stored blank-padded or cut to 10 characters
  float epochYear = 0;     // two-digit year (90 means 1990), a whole number
  double epochDay = 0;     // day of the year with fraction, 1.0 = 0h UTC on 1 January
  float inclination = 0;   // degrees
  float raan = 0;          // right ascension of the ascending node, degrees
  float eccentricity = 0;  // pure number
  float argPerigee = 0;    // argument of perigee, degrees
  float meanAnomaly = 0;   // degrees
  double meanMotion = 0;   // revolutions per day
  float epochOrbit = 0;    // orbit number at epoch
  float beaconFreq = 0;    // MHz
};

// File form. The name is padded with blanks or cut after 10 characters;
// the year is rounded to the nearest whole number, a half to the even one.
RecordBytes encodeRecord(const ElementRecord& r);
// Memory form; `name` is all 10 bytes of the name field, blanks included.
ElementRecord decodeRecord(const RecordBytes& bytes);

RecordBytes terminatorRecord();  // "END" + 7 blanks, 46 zero bytes
RecordBytes blankRecordBytes();  // 10 blanks, 46 zero bytes

// Whether the orbit engine can place the satellite from these elements:
// every number finite, mean motion 0.05 to 20 revolutions a day,
// eccentricity 0 to 0.99, inclination 0 to 180 degrees. Outside these the
// ellipse has no meaning (n <= 0, e >= 1) or lies far beyond any real orbit.
bool elementsUsable(const ElementRecord& r);

// The name field (bytes 0-9) as text.
std::string nameField(const RecordBytes& bytes);
// End of a listing or name search: the first name byte below 33 or above 90.
bool endsListing(const RecordBytes& bytes);
// Catalogue name: the field cut before its first blank (whole when it has none).
std::string catalogueName(const std::string& field);

}  // namespace records
