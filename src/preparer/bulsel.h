// SPDX-License-Identifier: GPL-3.0-or-later
// BULSEL: keeps the bulletin as received in NASADATA.SAV, selects from it
// the entries named in satnames.ORB, writes them under a header line as
// the prepared bulletin NASADATA.ORB, then starts elconv (or getbul for an
// argument beginning with l or L) and ends with that program's status.
#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace preparer {

constexpr int kFailed = 1;  // every failure of the preparer itself

// The program started at the end: getbul for an argument beginning with
// l or L, elconv otherwise.
std::string followUpProgram(const std::optional<std::string>& argument);

// The selection in `dir`, without the start of the follow-up program.
// Answers 0 when NASADATA.ORB has been written, else kFailed (the message
// is on `out`). The prepared bulletin is written beside the old one and
// replaces it only when complete.
int prepareBulletin(const std::filesystem::path& dir, std::ostream& out);

// The whole program: banner, selection, then the follow-up program,
// looked up beside `selfDir`, then on PATH.
int runPreparer(const std::filesystem::path& dir, const std::optional<std::string>& argument,
                const std::filesystem::path& selfDir, std::ostream& out);

}  // namespace preparer
