// SPDX-License-Identifier: GPL-3.0-or-later
// The reload of the in-memory catalogue from SATKEPN.DAT with the epoch
// test: every element set must be from the current two-digit year or the
// year before, or the run it serves cannot place the satellite in time.
#include "data/catalogue.h"

#include "basic/year.h"
#include "engine/timebase.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "console/console.h"

namespace data {
namespace {

// Closes the element file however the reload ends, a trapped failure too.
struct FileCloser {
  platform::RandomFile& file;
  ~FileCloser() { platform::closeFile(file); }
};

// The end of the list for the reload: the terminator, a blank slot, or a
// slot whose name begins with NUL. The last is a slot past the end of a
// short file (it reads as zeros) or a zero record a deletion copied down;
// taken as a satellite it would carry epoch year 0 and fail every run.
// Mend: on DOS a short file without an END record gave a satellite of year 0; here a slot whose
// name begins with NUL ends the reload too (docs/fidelity.md, Reload of a short file).
bool endsReload(const std::string& field, const std::string& name) {
  return name == "END" || field[0] == ' ' || field[0] == '\0';
}

}  // namespace

std::vector<records::ElementRecord> readCatalogueEntries(Pc& pc) {
  std::vector<records::ElementRecord> entries;
  platform::RandomFile file = platform::openRandomFile(pc.files, "SATKEPN.DAT", records::kRecordBytes);
  FileCloser closer{file};
  for (int n = 1; n <= records::kCatalogueSlots; ++n) {
    records::RecordBytes bytes{};
    platform::readRecord(file, n, bytes);
    const std::string field = records::nameField(bytes);
    const std::string name = records::catalogueName(field);
    if (endsReload(field, name)) break;
    entries.push_back(records::decodeRecord(bytes));
    entries.back().name = name;
  }
  return entries;
}

bool reloadForYear(Pc& pc, records::ElementCatalogue& catalogue, float currentYear) {
  catalogue = records::ElementCatalogue{};
  platform::RandomFile file = platform::openRandomFile(pc.files, "SATKEPN.DAT", records::kRecordBytes);
  FileCloser closer{file};
  const float precedingYear = basic::previousYear(currentYear);
  for (int n = 1;; ++n) {
    if (n > records::kCatalogueSlots) {
      catalogue.stopSlot = records::kCatalogueSlots + 1;
      catalogue.passed = true;
      return true;
    }
    records::RecordBytes bytes{};
    platform::readRecord(file, n, bytes);
    const std::string field = records::nameField(bytes);
    const std::string name = records::catalogueName(field);
    if (endsReload(field, name)) {
      catalogue.stopSlot = n;
      catalogue.stopName = name == "END" ? name : std::string();
      catalogue.passed = true;
      return true;
    }
    records::ElementRecord& entry = catalogue.entries[static_cast<std::size_t>(n - 1)];
    entry = records::decodeRecord(bytes);
    entry.name = name;
    catalogue.unusable[static_cast<std::size_t>(n - 1)] = !records::elementsUsable(entry);
    if (entry.epochYear == currentYear || entry.epochYear == precedingYear) continue;
    console::printLine(pc, "ELEMENTS of SATELLITE " + name + " NOT FROM CURRENT or PRECEEDING YEAR");
    console::pauseSeconds(pc, console::kYearTestPauseSeconds);
    catalogue.stopSlot = n;
    catalogue.stopName = name;
    catalogue.passed = false;
    return false;
  }
}

}  // namespace data
