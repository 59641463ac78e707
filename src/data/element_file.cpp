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

// One change of the file: under the element file's lock, on the file that
// stands under the name now, closed again before the next key is awaited.
// A change inside another (the blank record of a deletion) is part of it.
struct FileChange {
  MaintenanceState& m;
  platform::FileLock lock;
  bool outermost = false;
  explicit FileChange(MaintenanceState& state) : m(state) {
    if (m.file.fd >= 0) return;
    lock = platform::takeLock(m.files.workDir, records::kElementFileLock, platform::kLockWait);
    try {
      m.file = platform::openRandomFile(m.files, kElementFileName, records::kRecordBytes);
    } catch (...) {
      platform::releaseLock(lock);
      throw;
    }
    outermost = true;
  }
  ~FileChange() {
    if (!outermost) return;
    platform::closeFile(m.file);
    platform::releaseLock(lock);
  }
  FileChange(const FileChange&) = delete;
  FileChange& operator=(const FileChange&) = delete;
};

// A slot's 56 bytes copied unchanged to another slot (insert and delete moves).
void copySlot(MaintenanceState& m, int from, int to) {
  readSlot(m, from);
  platform::writeRecord(m.file, to, m.buffer);
}

}  // namespace

void openElementFile(platform::Pc& pc, MaintenanceState& m) {
  m.files = pc.files;
  platform::RandomFile created = platform::openRandomFile(m.files, kElementFileName, records::kRecordBytes);
  platform::closeFile(created);
}

void closeElementFile(MaintenanceState& m) { platform::closeFile(m.file); }

void readSlot(MaintenanceState& m, int n) {
  if (m.file.fd >= 0) {
    platform::readRecord(m.file, n, m.buffer);
    return;
  }
  platform::RandomFile f = platform::openRandomFile(m.files, kElementFileName, records::kRecordBytes);
  try {
    platform::readRecord(f, n, m.buffer);
  } catch (...) {
    platform::closeFile(f);
    throw;
  }
  platform::closeFile(f);
}

void decodeRecord(MaintenanceState& m) { m.working = records::decodeRecord(m.buffer); }

void blankRecord(platform::Pc& pc, MaintenanceState& m) {
  m.working = records::ElementRecord{};
  m.working.name = std::string(records::kNameBytes, ' ');
  platform::cls(pc.screen);
}

void writeSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  {
    FileChange change(m);
    m.buffer = records::encodeRecord(m.working);
    platform::writeRecord(m.file, n, m.buffer);
  }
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

void openGap(MaintenanceState& m, int position) {
  FileChange change(m);
  for (int j = records::kCatalogueSlots - 1; j >= position; --j) copySlot(m, j, j + 1);
  readSlot(m, position);
}

void deleteSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  FileChange change(m);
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
