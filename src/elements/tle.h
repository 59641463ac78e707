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

struct TleLines {
  std::string line1, line2;  // CR and trailing blanks cut
  std::string name;          // the name line, "0 " cut and trailing blanks cut; may be empty
};

// The set of the two lines, or the reason it is refused: line numbers,
// checksums (when asked), the same catalogue number on both lines, and each
// field readable.
struct TleRead {
  std::optional<ElementSet> set;
  std::string why;
  int faultyLine = 1;  // 1 or 2: the line the reason is about
};
TleRead readTle(const TleLines& lines, bool checkChecksums);

// The name a set without one gets: its catalogue number and its designator
// as in the TLE ("25544 98067A"), or the number alone.
std::string madeUpName(long catalogueNumber, const std::string& designator);

}  // namespace elements
