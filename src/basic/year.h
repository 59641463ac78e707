// SPDX-License-Identifier: GPL-3.0-or-later
// The two-digit year as the old programs keep it (90 means 1990) and the
// window that turns it back into four digits: 57-99 are 19xx, 0-56 20xx.
#pragma once

namespace basic {

// Two-digit year of a four-digit year: INT((Y/100 - INT(Y/100)) * 100 + 0.1).
float twoDigitYear(float fourDigitYear);
float previousYear(float twoDigitYear);  // 0 -> 99
float nextYear(float twoDigitYear);      // 99 -> 0
int fullYear(float twoDigitYear);        // 57-99 -> 19xx, 0-56 -> 20xx; 0 for a damaged year (NaN, huge)

}  // namespace basic
