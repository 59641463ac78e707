// SPDX-License-Identifier: GPL-3.0-or-later
// SATKEPN.DAT as catalogue maintenance sees it: single 56-byte slots read
// into one record buffer and written straight back to the file, and the
// catalogue screen that lists the slots beside the maintenance menu.
#include "data/element_file.h"

#include <algorithm>
#include <vector>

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

// The slots of a whole-file change: the file's bytes, at least 20 slots
// long (a slot past the end of the file reads as zeros, and the moves write
// every slot up to 20, as they did one record at a time); slots past 20
// and the bytes of a partial record at the end stay as they are.
// Mend: on DOS an insertion or deletion moved the slots one record write at a time; here the file
// is written whole through a temporary and a rename (docs/fidelity.md, Insertions and deletions whole).
std::vector<std::uint8_t> slotsOfFile(MaintenanceState& m) {
  std::vector<std::uint8_t> bytes = platform::readAllBytes(m.file);
  const std::size_t least = static_cast<std::size_t>(records::kCatalogueSlots) * records::kRecordBytes;
  if (bytes.size() < least) bytes.resize(least, 0);
  return bytes;
}

std::uint8_t* slotIn(std::vector<std::uint8_t>& bytes, int n) {
  return bytes.data() + static_cast<std::size_t>(n - 1) * records::kRecordBytes;
}

void copySlotIn(std::vector<std::uint8_t>& bytes, int from, int to) {
  std::copy_n(slotIn(bytes, from), records::kRecordBytes, slotIn(bytes, to));
}

// The blank working set: a designation of ten blanks, every number 0.
records::ElementRecord blankSet() {
  records::ElementRecord r;
  r.name = std::string(records::kNameBytes, ' ');
  return r;
}

// Whether slot n still holds what the user's change began from; read on
// the file of the change, under its lock.
// Mend: on DOS a change typed while elconv replaced the file was written over the new file's slot;
// here the slot is read again under the lock and nothing is written when it changed
// (docs/fidelity.md, A catalogue changed while a change is typed).
bool stillAsChosen(MaintenanceState& m, int n) {
  records::RecordBytes now{};
  platform::readRecord(m.file, n, now);
  return now == m.editedFrom;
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
  m.working = blankSet();
  platform::cls(pc.screen);
}

bool writeSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  bool filed = false;
  {
    FileChange change(m);
    if (stillAsChosen(m, n)) {
      m.buffer = records::encodeRecord(m.working);
      platform::writeRecord(m.file, n, m.buffer);
      m.editedFrom = m.buffer;
      filed = true;
    }
  }
  platform::cls(pc.screen);
  return filed;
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
  m.editedFrom = m.buffer;
  if (n > records::kCatalogueSlots) {
    const records::RecordBytes lastRead = m.buffer;
    readSlot(m, n);  // what slot 21 holds now, for the write that may come
    m.editedFrom = m.buffer;
    m.buffer = lastRead;
  }
}

void openGap(MaintenanceState& m, int position) {
  FileChange change(m);
  if (position >= records::kCatalogueSlots) {
    readSlot(m, position);  // nothing moves
  } else {
    std::vector<std::uint8_t> bytes = slotsOfFile(m);
    for (int j = records::kCatalogueSlots - 1; j >= position; --j) copySlotIn(bytes, j, j + 1);
    platform::replaceAllBytes(m.file, bytes);
    std::copy_n(slotIn(bytes, position), records::kRecordBytes, m.buffer.begin());
  }
  m.editedFrom = m.buffer;
}

bool deleteSlot(platform::Pc& pc, MaintenanceState& m, int n) {
  {
    FileChange change(m);
    if (!stillAsChosen(m, n)) {
      platform::cls(pc.screen);
      return false;
    }
    std::vector<std::uint8_t> bytes = slotsOfFile(m);
    for (int j = n; j < records::kCatalogueSlots; ++j) copySlotIn(bytes, j + 1, j);
    const records::RecordBytes blank = records::encodeRecord(blankSet());
    std::copy(blank.begin(), blank.end(), slotIn(bytes, records::kCatalogueSlots));
    platform::replaceAllBytes(m.file, bytes);
  }
  blankRecord(pc, m);
  m.currentSlot = records::kCatalogueSlots;
  m.buffer = records::encodeRecord(m.working);
  m.editedFrom = m.buffer;
  platform::cls(pc.screen);
  return true;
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
