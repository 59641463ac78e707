// SPDX-License-Identifier: GPL-3.0-or-later
// ELCONV: the prepared bulletin NASADATA.ORB to the element file
// SATKEPN.DAT, one 56-byte record per entry in bulletin order, then the
// END record. Messages go to `out`; the answer is the exit status:
//   0 done, 1 input not opened, 2 header test failed, 3 output not
//   created (or the element file in use past the wait), 4 a satellite
//   record not written, 5 the END record not written; 6 (set by main) the
//   messages could not be written to standard output.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace converter {

enum ExitStatus : int {
  kConverted = 0,
  kInputNotOpened = 1,
  kBadHeader = 2,
  kOutputNotCreated = 3,
  kRecordNotWritten = 4,
  kEndRecordNotWritten = 5,
  kMessagesNotWritten = 6,
};

constexpr int kRealTimeLimit = 15;   // satellites the main program tracks in real time
constexpr int kCatalogueLimit = 20;  // satellites the main program's catalogue holds

// The 10-character name field from a name line: its first 9 characters
// (NUL-filled when shorter), TAB, LF and NUL as blanks, blanks inside the
// name as "_", blanks after it kept, a-z in upper case; a blank 10th.
std::string cleanName(std::string_view nameLine);

// Converts `dir`/NASADATA.ORB into `dir`/SATKEPN.DAT (names looked up as DOS
// does). The new element file is written beside the old one and takes its
// place only once the END record is written, so a failure leaves the old
// file as it was. A satellite whose name field is in the old file keeps
// that record's beacon frequency; a new one gets 0. The element file's lock
// is held from the read of the old file to the rename, so a record that
// catalogue maintenance writes is either in the file read and replaced or
// in the new one, never in one renamed away.
int runConverter(const std::filesystem::path& dir, std::ostream& out);

}  // namespace converter
