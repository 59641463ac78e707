// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/elconv.h"

#include <algorithm>
#include <map>
#include <optional>

#include "basic/text.h"
#include "converter/bulletin.h"
#include "converter/element_scan.h"
#include "records/element_record.h"
#include "platform/error.h"
#include "platform/files.h"

namespace converter {

namespace {

constexpr std::size_t kNameChars = 9;  // the 10th character of the field is always a blank
constexpr const char* kBanner = "ELCONV version 1.12  Linux port of the vellor project";

struct Entry {
  std::string nameLine, line1, line2;
};

// The next entry of three lines. An entry cut short by the end of the
// file (a final empty line, or a name without its element lines) is not
// an entry: nothing is written or counted for it.
std::optional<Entry> readEntry(platform::TextReader& in, Entry& e, bool& cutShort) {
  cutShort = false;
  if (!platform::readTextLine(in, e.nameLine)) return std::nullopt;
  if (!platform::readTextLine(in, e.line1) || !platform::readTextLine(in, e.line2)) {
    cutShort = true;
    return std::nullopt;
  }
  return e;
}

// A final empty line passes unnoticed; a name without its element lines
// is named, so that the user knows it was left out.
void reportCutShort(std::ostream& out, const std::string& nameLine) {
  std::string name = cleanName(nameLine);
  if (name.find_first_not_of(' ') == std::string::npos) return;
  out << name << "\n"
      << "Element lines missing: entry not converted\n";
}

// Hands the 56 bytes to the writer's buffer; false once a write has failed.
// Mend: on DOS each record was written on its own; here through a 64 KB buffer, the status still
// naming the first record lost (docs/fidelity.md, Buffered element file).
bool writeRecordBytes(platform::ReplacingWriter& w, const records::RecordBytes& bytes) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return platform::writeBytes(w, view) == bytes.size();
}

// The records go out through a buffer, so a write that fails may be one of
// several records at once. The status names the first record not wholly on
// the disk, as one write per record did: 4 for a satellite record, 5 for
// the END record (`satellites` records precede it).
int statusOfFailedWrite(const platform::ReplacingWriter& w, int satellites) {
  const std::uint64_t wholeRecords = w.written / records::kRecordBytes;
  return wholeRecords < static_cast<std::uint64_t>(satellites) ? kRecordNotWritten : kEndRecordNotWritten;
}

// Gives the lock back on every way out of the run.
struct LockHolder {
  platform::FileLock lock;
  ~LockHolder() { platform::releaseLock(lock); }
};

// The beacon frequencies of the element file being replaced, by the name
// field: a frequency typed in catalogue maintenance survives an update.
// Records are read up to the END record, the end of the listing or of the
// file; the first record of a name counts.
// Mend: on DOS every beacon frequency became 0; here a satellite already in SATKEPN.DAT keeps its
// own (docs/fidelity.md, Beacon frequencies kept across an update).
std::map<std::string, float> oldBeacons(const std::filesystem::path& dir) {
  std::map<std::string, float> beacons;
  auto path = platform::findDosName(dir, "SATKEPN.DAT");
  if (!path) return beacons;
  std::optional<platform::TextReader> file = platform::openTextReader(*path);  // its bytes, a piece at a time
  if (!file) return beacons;
  records::RecordBytes bytes{};
  std::size_t filled = 0;
  while (platform::readNextPiece(*file)) {
    for (std::uint8_t b : file->buffer) {
      bytes[filled++] = b;
      if (filled < bytes.size()) continue;
      filled = 0;
      if (records::endsListing(bytes) || records::catalogueName(records::nameField(bytes)) == "END") return beacons;
      records::ElementRecord r = records::decodeRecord(bytes);
      beacons.emplace(r.name, r.beaconFreq);
    }
  }
  return beacons;
}

void printSummary(std::ostream& out, int count) {
  out << "\n" << count << " satellites processed.\n";
  if (count > kCatalogueLimit)
    out << "\nWARNING VELLOR can not handle more than 20 satellites.\n";
  else if (count > kRealTimeLimit)
    out << "\nWARNING VELLOR can not do real time prediction on more than 15 satellites.\n";
}

}  // namespace

std::string cleanName(std::string_view nameLine) {
  std::string name(records::kNameBytes, '\0');
  for (std::size_t i = 0; i < kNameChars && i < nameLine.size() && nameLine[i] != '\0'; ++i) name[i] = nameLine[i];
  name[kNameChars] = ' ';
  bool seenVisible = false;
  for (std::size_t k = kNameChars; k-- > 0;) {
    char& c = name[k];
    if (c == '\0' || c == '\t' || c == '\n') {
      c = ' ';
    } else if (c == ' ') {
      if (seenVisible) c = '_';
    } else {
      seenVisible = true;
    }
  }
  return basic::upperCase(name);
}

// Mend: on DOS a failed write left a truncated SATKEPN.DAT; here the new file replaces the old one
// only when its END record is written (docs/fidelity.md, Element file written whole).
int runConverter(const std::filesystem::path& dir, std::ostream& out) {
  out << "\n" << kBanner << "\n\n";

  auto inputPath = platform::findDosName(dir, "NASADATA.ORB");
  std::optional<platform::TextReader> in;
  if (inputPath) in = platform::openTextReader(*inputPath);
  if (!in) {
    out << "Open of input file 'NASADATA.ORB' failed\n";
    return kInputNotOpened;
  }
  std::string line;
  if (!platform::readTextLine(*in, line) || !passesHeaderTest(line)) {
    out << "Invalid input file format\n";
    return kBadHeader;
  }

  LockHolder held;
  std::map<std::string, float> beacons;
  platform::ReplacingWriter w;
  try {
    try {
      held.lock = platform::takeLock(dir, records::kElementFileLock, platform::kLockWait);
    } catch (const platform::DosError& e) {
      if (e.code == platform::kPermissionDenied) out << "SATKEPN.DAT is in use by another program\n";
      throw;
    }
    // Read under the lock: a frequency that maintenance files meanwhile is
    // either read here or waits for the new file.
    beacons = oldBeacons(dir);
    w = platform::beginReplace(platform::dosPath(dir, "SATKEPN.DAT"), false);
  } catch (const platform::DosError&) {
    out << "Open of output file 'SATKEPN.DAT' failed\n";
    return kOutputNotCreated;
  }

  // One working record for every entry: a field the scan does not reach
  // keeps the value of the entry before.
  records::ElementRecord working = records::decodeRecord(records::RecordBytes{});
  int count = 0;
  bool cutShort = false;
  Entry last;
  while (auto entry = readEntry(*in, last, cutShort)) {
    working.name = cleanName(entry->nameLine);
    out << working.name << "\n";
    scanElementLine1(entry->line1, working);
    scanElementLine2(entry->line2, working);
    readMotionAndOrbit(entry->line2, working);
    scaleEccentricity(working);
    auto beacon = beacons.find(working.name);
    working.beaconFreq = beacon == beacons.end() ? 0.0f : beacon->second;
    if (!writeRecordBytes(w, records::encodeRecord(working))) {
      platform::abandonReplace(w);
      out << "Write to output file failed\n";
      return statusOfFailedWrite(w, count + 1);
    }
    ++count;
  }
  if (cutShort) reportCutShort(out, last.nameLine);

  if (!writeRecordBytes(w, records::terminatorRecord()) || !platform::commitReplace(w)) {
    platform::abandonReplace(w);
    out << "Write to output file failed\n";
    return statusOfFailedWrite(w, count);
  }
  printSummary(out, count);
  return kConverted;
}

}  // namespace converter
