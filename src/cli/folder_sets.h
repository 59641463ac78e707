// SPDX-License-Identifier: GPL-3.0-or-later
// What a data folder knows about its satellites beyond SATKEPN.DAT: the
// full element sets of NASADATA.ORB (the prepared bulletin elconv read, or
// a full one not yet prepared) that SGP4 takes, and the full names and
// catalogue numbers of the saved bulletin NASADATA.SAV. The catalogue's
// records hold 10-byte names ("NOAA_15") and no catalogue number, so each
// is matched to the set of the bulletin it was made from.
#pragma once
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "cli/satellite_names.h"
#include "elements/element_set.h"
#include "platform/pc.h"

namespace cli {

struct FolderSatellite {
  records::ElementRecord record;             // SATKEPN.DAT's entry, the Kepler engine's
  std::optional<elements::ElementSet> full;  // its set of NASADATA.ORB, SGP4's
  SatelliteNames names;
};

// The names a folder gives catalogue numbers: the catalogue's short names
// (through the matched sets) and the saved bulletin's full names.
struct FolderNames {
  std::map<long, std::string> shortNames, fullNames;
};

// The full set among `sets` of which elconv made `record`: the same epoch
// and elements as its catalogue record (the name may have been replaced by
// bulsel's name list, or typed anew); of several, the one of the same name.
const elements::ElementSet* fullSetOf(const records::ElementRecord& record,
                                      const std::vector<elements::ElementSet>& sets);

struct DataFolder {
  std::vector<FolderSatellite> satellites;  // the entries of SATKEPN.DAT, in file order
  FolderNames names;
};

// The entries of SATKEPN.DAT (none when it is missing), each with its full
// set and names when the folder has them. A bulletin that cannot be read is
// reported on `err`; the entries then have no full sets.
DataFolder readDataFolder(platform::Pc& pc, std::ostream& err);

// Whether SGP4 has anything to work on in the folder.
bool anyFullSet(const DataFolder& folder);

// The names of a set of an element file, with the folder's names for its number.
SatelliteNames namesOf(const elements::ElementSet& set, const FolderNames& folder);

}  // namespace cli
