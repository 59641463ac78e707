// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the two element lines of a bulletin entry into the working
// record. Columns count from 1:
//   line 1: skip 18 (17 when the 15th character is a TAB), epoch year
//           (integer, at most 2 characters), epoch day (real, at most 12);
//   line 2: skip 8, inclination (8), skip 1, RAAN (8), skip 1,
//           eccentricity digits (7), skip 1, argument of perigee (8),
//           skip 1, mean anomaly (8);
//   line 2 again: mean motion from columns 53-63 and the revolution number
//           from columns 64-68, each read on its own.
// A number is found after any white space, takes an optional sign and then
// every character that can continue it within its width. A number that
// cannot be read leaves its field, and every later field of that line, as
// it was: the working record carries the previous entry's values.
#pragma once
#include <string_view>

#include "records/element_record.h"

namespace converter {

void scanElementLine1(std::string_view line, records::ElementRecord& working);
// Reads the eccentricity digits as they stand; see scaleEccentricity.
void scanElementLine2(std::string_view line, records::ElementRecord& working);
// Mean motion and revolution number at epoch; a field without a number gives 0.
void readMotionAndOrbit(std::string_view line, records::ElementRecord& working);
// The digits' value times 1e-7, formed in double precision and stored as a
// single. Applied to whatever the field holds, read or carried over.
void scaleEccentricity(records::ElementRecord& working);

// A decimal real at the start of `text` after white space, as long as it
// can be read (the standard library's atof, decimal forms only); 0 when
// there is none.
double leadingReal(std::string_view text);

}  // namespace converter
