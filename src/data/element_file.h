// SATKEPN.DAT for catalogue maintenance: the record operations on channel 1
// and the catalogue screen. Every write goes straight to the file.
#pragma once
#include <cstdint>
#include <string>

#include "records/element_record.h"
#include "platform/files.h"
#include "platform/pc.h"

namespace data {

// The maintenance working state, kept while the maintenance path runs.
struct MaintenanceState {
  platform::RandomFile file;  // channel 1
  records::RecordBytes buffer{};       // the slot read last
  std::int16_t currentSlot = 0;
  std::string searchName;
  records::ElementRecord working;      // name as typed; cut to 10 when written
};

void openElementFile(platform::Pc& pc, MaintenanceState& m);  // creates an empty file if missing
void closeElementFile(MaintenanceState& m);
void readSlot(MaintenanceState& m, int n);
void decodeRecord(MaintenanceState& m);                  // buffer -> working set
void blankRecord(platform::Pc& pc, MaintenanceState& m);  // blank working set, clear screen
void writeSlot(platform::Pc& pc, MaintenanceState& m, int n);  // encode, write, clear screen
void findByName(MaintenanceState& m);                      // sets currentSlot and buffer
void deleteSlot(platform::Pc& pc, MaintenanceState& m, int n);
// A slot's 56 bytes copied unchanged to another slot (insert and delete moves).
void copySlot(MaintenanceState& m, int from, int to);

enum class CatalogueEntry { Full, ListingOnly };
void showCatalogue(platform::Pc& pc, MaintenanceState& m, CatalogueEntry entry);

}  // namespace data
