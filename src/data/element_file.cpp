// SATKEPN.DAT as catalogue maintenance sees it: single 56-byte slots read
// into one record buffer and written straight back to the file, and the
// catalogue screen that lists the slots beside the maintenance menu.
#include "data/element_file.h"

#include "basic/text.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "console/console.h"

namespace data {
namespace {

constexpr const char* kElementFileName = "SATKEPN.DAT";

// The name as it stands in a slot: left-aligned in 10 characters, padded
// with blanks or cut after 10.
std::string nameInSlotForm(const std::string& name) {
  std::string field = name.substr(0, records::kNameBytes);
  field.resize(records::kNameBytes, ' ');
  return field;
}

}  // namespace

void openElementFile(platform::Pc& pc, MaintenanceState& m) {
  m.file = platform::openRandomFile(pc.files, kElementFileName, records::kRecordBytes);
}

void closeElementFile(MaintenanceState& m) { platform::closeFile(m.file); }

void readSlot(MaintenanceState& m, int n) { platform::readRecord(m.file, n, m.buffer); }

void decodeRecord(MaintenanceState& m) { m.working = records::decodeRecord(m.buffer); }

void blankRecord(platform::Pc& pc, MaintenanceState& m) {
  m.working = records::ElementRecord{};
  m.working.name = std::string(records::kNameBytes, ' ');
  platform::cls(pc.screen);
}

void writeSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  m.buffer = records::encodeRecord(m.working);
  platform::writeRecord(m.file, n, m.buffer);
  platform::cls(pc.screen);
}

void findByName(MaintenanceState& m) {
  m.searchName = basic::upperCase(m.searchName);
  const std::string key = nameInSlotForm(m.searchName);
  int n = 1;
  for (; n <= records::kCatalogueSlots; ++n) {
    readSlot(m, n);
    if (records::nameField(m.buffer) == key || records::endsListing(m.buffer)) break;
  }
  m.currentSlot = static_cast<std::int16_t>(n);  // 21: all 20 read, slot 20 in the buffer
}

void copySlot(MaintenanceState& m, int from, int to) {
  readSlot(m, from);
  platform::writeRecord(m.file, to, m.buffer);
}

void deleteSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  // Slots past the end of a short file read as zeros, so the file grows to
  // 20 slots with zero records below the moved ones.
  for (int j = n; j < records::kCatalogueSlots; ++j) copySlot(m, j + 1, j);
  blankRecord(pc, m);
  m.currentSlot = records::kCatalogueSlots;
  writeSlot(pc, m, records::kCatalogueSlots);
}

void showCatalogue(platform::Pc& pc, MaintenanceState& m, CatalogueEntry entry) {
  if (entry == CatalogueEntry::Full) {
    pc.screen.keyLineVisible = false;
    platform::setScreenMode(pc.screen, platform::kTextMode);  // 80 x 25 colour text
    console::ordinaryColour(pc);
    platform::cls(pc.screen);
    console::drawFooter(pc);
    openElementFile(pc, m);
  }
  m.searchName.clear();
  console::ordinaryColour(pc);
  console::printAt(pc, 2, 16, "ELEMENTS of the following SATELLITES are AVAILABLE:");
  for (int n = 1; n <= records::kCatalogueSlots; ++n) {
    readSlot(m, n);
    if (records::endsListing(m.buffer)) break;
    console::printAt(pc, n + 2, 10, records::nameField(m.buffer));
  }
}

}  // namespace data
