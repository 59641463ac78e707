// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/transmitter_list.h"

#include <string>

#include "platform/files.h"

namespace cli {

// Reads the folder's transmitter list and picks out one satellite's entries. A missing file gives
// an empty list silently; an unreadable or refused one also gives an empty list, but with a line
// on `err`, so the caller can go on without transmitters.
std::vector<elements::Transmitter> folderTransmitters(const platform::Pc& pc, std::ostream& err) {
  const auto path = platform::findDosName(pc.files.workDir, kTransmittersFile);
  if (!path) return {};
  // One byte past the limit tells a file that is too large from one that is just within it.
  const auto bytes = platform::readFileStart(*path, elements::kLargestTransmitterList + 1);
  if (!bytes) {
    err << kTransmittersFile << ": cannot be read\n";
    return {};
  }
  const elements::TransmitterRead read =
      elements::readTransmitters(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (read.refused) {
    err << kTransmittersFile << ": " << read.why << " (no transmitters used)\n";
    return {};
  }
  // Problems short of a refusal are only reported; the transmitters that were read are still
  // returned.
  for (const std::string& p : read.problems) err << kTransmittersFile << ": " << p << "\n";
  return read.transmitters;
}

std::vector<elements::Transmitter> transmittersOf(const std::vector<elements::Transmitter>& all, long catalogueNumber) {
  std::vector<elements::Transmitter> of;
  // Zero stands for an unknown number, so it must not match entries that carry 0 themselves.
  if (catalogueNumber <= 0) return of;
  for (const elements::Transmitter& t : all)
    if (t.catalogueNumber == catalogueNumber) of.push_back(t);
  return of;
}

}  // namespace cli
