// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/folder_sets.h"

#include "data/catalogue.h"
#include "elements/readers.h"
#include "platform/files.h"

namespace cli {

namespace {

// Only the end is stripped of spaces and NULs; those inside the name stay.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The sets of a bulletin of the folder; none when it is not there.
std::vector<elements::ElementSet> bulletinSets(platform::Pc& pc, const char* dosName, std::ostream& err) {
  std::optional<std::filesystem::path> file = platform::findDosName(pc.files.workDir, dosName);
  if (!file) return {};
  try {
    return elements::readElementFile(*file).sets;
  } catch (const std::exception& e) {
    // A bulletin that fails to read counts as an empty one after its message, so the catalogue's
    // entries are still loaded.
    err << e.what() << "\n";
    return {};
  }
}

}  // namespace

const elements::ElementSet* fullSetOf(const records::ElementRecord& record,
                                      const std::vector<elements::ElementSet>& sets) {
  return elements::fullSetOf(record, sets);
}

DataFolder readDataFolder(platform::Pc& pc, std::ostream& err) {
  DataFolder folder;
  // Without the catalogue the bulletins are not read either, so both name maps stay empty too.
  if (!platform::findDosName(pc.files.workDir, "SATKEPN.DAT")) return folder;
  const std::vector<elements::ElementSet> sets = bulletinSets(pc, "NASADATA.ORB", err);
  // Filled before the loop over the catalogue, which looks full names up here. emplace keeps the
  // first name when a number occurs twice.
  for (const elements::ElementSet& kept : bulletinSets(pc, "NASADATA.SAV", err))
    if (kept.catalogueNumber > 0) folder.names.fullNames.emplace(kept.catalogueNumber, kept.name);
  for (const records::ElementRecord& record : data::readCatalogueEntries(pc)) {
    FolderSatellite s;
    s.record = record;
    s.names.shortName = trimmed(record.name);
    if (const elements::ElementSet* full = elements::fullSetOf(record, sets)) {
      // The set is copied because `full` points into `sets`, which ends with this function.
      s.full = *full;
      s.names.elementName = full->name;
      s.names.catalogueNumber = full->catalogueNumber;
      if (auto f = folder.names.fullNames.find(full->catalogueNumber); f != folder.names.fullNames.end())
        s.names.fullName = f->second;
      // Only entries matched to a set with a positive number get here; when two share a number,
      // the first in catalogue order gives the short name.
      if (full->catalogueNumber > 0) folder.names.shortNames.emplace(full->catalogueNumber, s.names.shortName);
    }
    folder.satellites.push_back(s);
  }
  return folder;
}

bool anyFullSet(const DataFolder& folder) {
  for (const FolderSatellite& s : folder.satellites)
    if (s.full) return true;
  return false;
}

// Looks up by catalogue number alone, unlike readDataFolder, which first matches a record to its
// set. A number the folder does not know leaves shortName or fullName as it was made.
SatelliteNames namesOf(const elements::ElementSet& set, const FolderNames& folder) {
  SatelliteNames n;
  n.elementName = set.name;
  n.catalogueNumber = set.catalogueNumber;
  if (auto s = folder.shortNames.find(set.catalogueNumber); s != folder.shortNames.end()) n.shortName = s->second;
  if (auto f = folder.fullNames.find(set.catalogueNumber); f != folder.fullNames.end()) n.fullName = f->second;
  return n;
}

}  // namespace cli
