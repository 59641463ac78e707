// SPDX-License-Identifier: GPL-3.0-or-later
// --sat as users type it: which of the satellites of a run a name or a
// number means. Pure: the caller gathers every name a satellite goes by.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The names one satellite goes by; any may be empty (0: no number known).
struct SatelliteNames {
  std::string elementName;   // as the element file gives it ("SO-50", "RADFXSAT (FOX-1B)", a replacement name)
  std::string shortName;     // the catalogue's 10-byte name of SATKEPN.DAT ("NOAA_15", "ISS")
  std::string fullName;      // NASADATA.SAV's name for the same catalogue number ("SAUDISAT 1C (SO-50)")
  long catalogueNumber = 0;  // NORAD catalogue number
};

// The name to show: the full name, else the element file's, else the short one.
std::string shownName(const SatelliteNames& s);

// Whether `wanted` names the satellite, case-insensitively and with blanks
// around it cut: its element name, its short name (blanks typed as elconv
// writes them, "NOAA 15" for NOAA_15), its full name, a name in parentheses
// of its full or element name ("SO-50" of "SAUDISAT 1C (SO-50)", "ZARYA"),
// or its catalogue number in digits or Alpha-5 ("25544", "100123", "A0123").
bool namesSatellite(const SatelliteNames& s, std::string_view wanted);

// The satellites `wanted` names, in the order of `all`, the satellites of
// one catalogue number counted once (the first kept).
std::vector<std::size_t> satellitesNamed(const std::vector<SatelliteNames>& all, std::string_view wanted);

// Each of `wanted` in turn, as indices into `all`; every satellite when
// `wanted` is empty. UsageError for a name no satellite goes by ("--sat
// X: no such satellite in the element sets") and for one that names more
// than one, which lists them in one line ("--sat NOAA 1: names 2
// satellites: NOAA 15 (25338), NOAA 18 (28654); give one of these").
std::vector<std::size_t> selectSatellites(const std::vector<SatelliteNames>& all,
                                          const std::vector<std::string>& wanted);

}  // namespace cli
