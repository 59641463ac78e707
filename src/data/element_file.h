// SPDX-License-Identifier: GPL-3.0-or-later
// SATKEPN.DAT for catalogue maintenance: the record operations on channel 1
// and the catalogue screen. Every write goes straight to the file.
//
// elconv may replace the file (a rename) while maintenance waits for keys,
// so the file is not kept open between operations: each read opens it by
// name, and each change (a write, an insertion, a deletion) takes the
// element file's lock, opens the file by name, writes and closes it again.
// A change is then in the file that stands under the name, or, when the
// lock cannot be had within platform::kLockWait, it fails with error 70 and
// is not reported as filed.
//
// A change to one slot is made only when the slot, read again under the
// lock, still holds what it held when the user began (`editedFrom`): else
// another program changed the catalogue meanwhile and the change is not
// written. An insertion or a deletion moves many slots; it writes the file
// whole, through a temporary and a rename, so that it is all there or not
// at all.
#pragma once
#include <cstdint>
#include <string>

#include "records/element_record.h"
#include "platform/files.h"
#include "platform/pc.h"

namespace data {

// The maintenance working state, kept while the maintenance path runs.
struct MaintenanceState {
  platform::DosFiles files;       // where SATKEPN.DAT is looked up
  platform::RandomFile file;      // channel 1, open only during one operation
  records::RecordBytes buffer{};  // the slot read last
  std::int16_t currentSlot = 0;
  records::RecordBytes editedFrom{};  // the current slot as read when it was chosen
  std::string searchName;
  records::ElementRecord working;  // name as typed; cut to 10 when written
};

void openElementFile(platform::Pc& pc, MaintenanceState& m);  // creates an empty file if missing
void closeElementFile(MaintenanceState& m);
void readSlot(MaintenanceState& m, int n);
void decodeRecord(MaintenanceState& m);                   // buffer -> working set
void blankRecord(platform::Pc& pc, MaintenanceState& m);  // blank working set, clear screen
// Encode, write, clear screen; false (nothing written) when slot n no
// longer holds `editedFrom`.
bool writeSlot(platform::Pc& pc, MaintenanceState& m, int n);
void findByName(MaintenanceState& m);  // sets currentSlot, buffer and editedFrom
// False (nothing written, the screen cleared) when slot n no longer holds `editedFrom`.
bool deleteSlot(platform::Pc& pc, MaintenanceState& m, int n);
// Insertion at `position`: slots position..19 move one place down (the old
// slot 20 is lost) and slot `position` is read into the buffer, as one change.
void openGap(MaintenanceState& m, int position);

enum class CatalogueEntry { Full, ListingOnly };
void showCatalogue(platform::Pc& pc, MaintenanceState& m, CatalogueEntry entry);

}  // namespace data
