// SPDX-License-Identifier: GPL-3.0-or-later
#include "preparer/bulsel.h"

#include "converter/bulletin.h"
#include "platform/command.h"
#include "platform/error.h"
#include "platform/files.h"
#include "preparer/name_list.h"

namespace preparer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBanner = "BULSEL (V1.12) Linux port of the vellor project";

std::optional<platform::TextReader> openText(const fs::path& dir, std::string_view dosName) {
  auto path = platform::findDosName(dir, dosName);
  if (!path) return std::nullopt;
  return platform::openTextReader(*path);
}

// Step 1: a bulletin that is not one we prepared is new. An empty
// NASADATA.ORB is never copied over the saved one; the selection is then
// redone from NASADATA.SAV.
bool isNewBulletin(platform::TextReader orb) {
  std::string first;
  return platform::readTextLine(orb, first) && !converter::isPreparedHeader(first);
}

// The new bulletin is kept as NASADATA.SAV. The copy is checked: the
// selection must never go on from the old saved bulletin and replace the
// new one that could not be kept.
// Mend: on DOS a failed copy went unnoticed and the new bulletin was lost; here bulsel stops with
// status 1 and both bulletins stay (docs/fidelity.md, A failed copy to NASADATA.SAV).
bool keepNewBulletin(const fs::path& dir, std::ostream& out) {
  out << "First run copy   NASADATA.ORB to NASADATA.SAV\n";
  if (platform::copyDosFile(dir, "nasadata.orb", "nasadata.sav") == 0) return true;
  out << "Copy to 'NASADATA.SAV' failed \n";
  return false;
}

std::optional<NameListError> readNameList(platform::TextReader& in, NameList& list) {
  std::string line;
  for (int number = 1; platform::readTextLine(in, line); ++number)
    if (auto error = addNameListLine(list, line, number)) return error;
  return std::nullopt;
}

// The name list, read whole before anything is copied or written, so a
// list the tables cannot hold changes no file.
// Mend: on DOS a bad name list stopped the run after the copy; here it is read first, so such a
// run changes no file (docs/fidelity.md, The name list before the copy).
bool takeNameList(const fs::path& dir, NameList& list, std::ostream& out) {
  auto names = openText(dir, "satnames.ORB");
  if (!names) {
    out << "Can't open  'satnames.ORB' \n";
    return false;
  }
  if (auto error = readNameList(*names, list)) {
    out << error->message << "\n";
    return false;
  }
  return true;
}

void printNameList(const NameList& list, std::ostream& out) {
  for (std::size_t i = 0; i < list.names.size(); ++i)
    out << "[" << list.names[i] << "] [" << (list.anames[i] ? *list.anames[i] : "none") << "]\n";
}

bool findSync(platform::TextReader& sav) {
  std::string line;
  while (platform::readTextLine(sav, line))
    if (converter::isSyncLine(line)) return true;
  return false;
}

// The saved bulletin's lines with one line of look-ahead: an entry wanted
// by catalogue number is known by the element line 1 after its name line.
struct LookAhead {
  platform::TextReader& in;
  std::optional<std::string> next;
};

bool readLine(LookAhead& sav, std::string& line) {
  if (!sav.next) return platform::readTextLine(sav.in, line);
  line = std::move(*sav.next);
  sav.next.reset();
  return true;
}

std::string_view peekLine(LookAhead& sav) {
  if (!sav.next) {
    std::string line;
    if (!platform::readTextLine(sav.in, line)) return {};
    sav.next = std::move(line);
  }
  return *sav.next;
}

// Step 7: every line after the sync line is tried as a name line; a match
// is written with its two element lines.
bool selectEntries(platform::TextReader& in, NameList& list, platform::ReplacingWriter& w, std::ostream& out) {
  auto write = [&w](std::string_view bytes) { return platform::writeBytes(w, bytes) == bytes.size(); };
  LookAhead sav{in, std::nullopt};
  std::string line, line1, line2;
  while (readLine(sav, line)) {
    untab(line);
    int i = findentry(list, line, peekLine(sav));
    if (i < 0) continue;
    auto index = static_cast<std::size_t>(i);
    out << "Found [" << list.names[index] << "] \n";
    list.found[index] = true;
    // A name among the last two lines has no element lines: the entry is
    // not written, so the prepared bulletin holds whole entries only.
    if (!readLine(sav, line1) || !readLine(sav, line2)) {
      out << "Element lines of [" << list.names[index] << "] missing: entry not written \n";
      break;
    }
    std::string nameLine = list.anames[index] ? *list.anames[index] : line;
    if (!write(nameLine + "\n") || !write(line1) || !write(line2)) return false;
  }
  return true;
}

}  // namespace

std::string followUpProgram(const std::optional<std::string>& argument) {
  if (argument && !argument->empty() && ((*argument)[0] == 'l' || (*argument)[0] == 'L')) return "getbul";
  return "elconv";
}

// Mend: on DOS a failed run left NASADATA.ORB empty; here it is written beside and renamed over
// the old one (docs/fidelity.md, Prepared bulletin written whole).
int prepareBulletin(const fs::path& dir, std::ostream& out) {
  auto orb = openText(dir, "NASADATA.ORB");
  if (!orb) {
    out << "Can't open  'NASADATA.ORB' \n";
    return kFailed;
  }
  const bool isNew = isNewBulletin(std::move(*orb));
  if (!isNew) out << "Using NASADATA.SAV as input \n";
  NameList list;
  if (!takeNameList(dir, list, out)) return kFailed;
  if (isNew && !keepNewBulletin(dir, out)) return kFailed;
  auto sav = openText(dir, "NASADATA.SAV");
  if (!sav) {
    out << "Can't open  'NASADATA.SAV' \n";
    return kFailed;
  }
  platform::ReplacingWriter w;
  try {
    w = platform::beginReplace(platform::dosPath(dir, "NASADATA.ORB"), true);
  } catch (const platform::DosError&) {
    out << "Can't open  'out.ORB' \n";
    return kFailed;
  }
  printNameList(list, out);
  if (!findSync(*sav)) {
    platform::abandonReplace(w);  // the previous prepared bulletin stays
    out << "Unable to find sync in NASADATA.ORB \n";
    return kFailed;
  }
  out << "SYNC found\n";
  std::string header = std::string(converter::kPreparedHeaderLine) + "\n";
  bool written = platform::writeBytes(w, header) == header.size() && selectEntries(*sav, list, w, out);
  for (std::size_t i = 0; i < list.names.size(); ++i)
    if (!list.found[i]) out << "Did NOT find [" << list.names[i] << "] \n";
  if (!written || !platform::commitReplace(w)) {
    platform::abandonReplace(w);
    out << "Write to 'NASADATA.ORB' failed \n";
    return kFailed;
  }
  return 0;
}

int runPreparer(const fs::path& dir, const std::optional<std::string>& argument, const fs::path& selfDir,
                std::ostream& out) {
  out << kBanner << "\n";
  if (int status = prepareBulletin(dir, out); status != 0) return status;
  out.flush();
  return platform::runProgram(selfDir, followUpProgram(argument), {}).status;
}

}  // namespace preparer
