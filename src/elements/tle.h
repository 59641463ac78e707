// SPDX-License-Identifier: GPL-3.0-or-later
// The two-line element set layout: columns, checksum, Alpha-5 catalogue
// numbers, and one set read from its two lines.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "elements/element_set.h"

namespace elements {

// The modulo-10 checksum of columns 1-68: the sum of the digits, each minus
// sign counting 1.
int tleChecksum(std::string_view line);

// Five characters for columns 3-7: 0-99999 as digits, 100000-339999 in
// Alpha-5 form (a letter for the hundred-thousands and ten-thousands, A = 10
// ... Z = 33 without I and O, then four digits), anything else "00000".
std::string alpha5(long catalogueNumber);
// The number of the five characters; nullopt when they are neither digits nor
// Alpha-5 (blanks in front are zeros, as some writers pad).
std::optional<long> fromAlpha5(std::string_view field);

// A two-digit TLE year as four digits: 57-99 are 1957-1999, 00-56 are 2000-2056.
int fullYear(int twoDigitYear);

// What the two-line layout holds, and what every reader of every form
// keeps a set to, so that the lines written for a set carry its values:
//   mean motion dot / 2 in ".dddddddd" with a sign: below 1 in size, as it
//   rounds to 8 decimals;
//   mean motion ddot / 6 and B* in the 5-digit exponent form: below 1e9 in
//   size (smaller than 1e-10 they are written as 0, the form's resolution);
//   mean motion in 11 columns of 8 decimals: 0.00000001 to 99.99999999
//   revolutions a day as rounded (0 and below is no orbit);
//   inclination 0 to 180 degrees; node, perigee and mean anomaly 0 to 360;
//   the epoch day from 1 to below 367 (day 366 of a leap year, or a leap
//   second at the end of a year, runs past 366);
//   the epoch year 1957 to 2056 (two digits);
//   catalogue numbers 0 to 339999 (five digits or Alpha-5).
constexpr double kFirstDerivativeLimit = 0.999999995;  // revolutions per day^2, exclusive
constexpr double kExponentFieldLimit = 1e9;            // exclusive
constexpr double kMeanMotionLow = 0.000000005;         // revolutions per day, inclusive
constexpr double kMeanMotionHigh = 99.999999995;       // revolutions per day, exclusive
constexpr int kFirstTleYear = 1957;
constexpr int kLastTleYear = 2056;
constexpr long kLastAlpha5Number = 339999;

struct TleLines {
  std::string line1, line2;  // CR and trailing blanks cut
  std::string name;          // the name line, "0 " cut and trailing blanks cut; may be empty
};

// The set of the two lines, or the reason it is refused: line numbers,
// checksums (when asked), the same catalogue number on both lines, each
// field readable, and each number finite and within the layout's ranges
// above ("drag term out of range", "inclination out of range", ...).
struct TleRead {
  std::optional<ElementSet> set;
  std::string why;
  int faultyLine = 1;  // 1 or 2: the line the reason is about
};
TleRead readTle(const TleLines& lines, bool checkChecksums);

// The longest name kept: bulsel and elconv read lines into 120-byte
// buffers, and a name line stays below that, line end included.
constexpr std::size_t kNameLimit = 100;

// Makes the set's texts safe to write as a bulletin entry that reads back
// as the same set, which every reader does to every set it gives:
//   the name: control characters (TAB, CR, LF, ESC, NUL, ...) as blanks,
//   trailing blanks cut, at most kNameLimit characters; an empty one gets
//   madeUpName; one that a reader would take for something else, a line 1
//   or line 2 ("1 FOO", "2 BAR"), Space-Track's "0 " name prefix, or the
//   bulletin's sync line, gets "_" in front ("_1 FOO");
//   the designator: control characters as blanks, blanks around it cut,
//   at most the 8 characters of columns 10-17;
//   the classification: a capital letter, else U.
void makeSafe(ElementSet& set);

// The two element lines of formatTleLines (readers.h) into 69 characters
// each, without a line end.
void writeTleLines(const ElementSet& set, char (&line1)[69], char (&line2)[69]);

// The name a set without one gets: its catalogue number and its designator
// as in the TLE ("25544 98067A"), or the number alone.
std::string madeUpName(long catalogueNumber, const std::string& designator);

}  // namespace elements
