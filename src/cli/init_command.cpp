// SPDX-License-Identifier: GPL-3.0-or-later
// vellor --init DIR [--station LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]]]: a
// data folder of one's own, made from the sample installed beside the
// programs. The old programs never made one; a user copied the floppy.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "platform/command.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "records/station.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

struct InitOptions {
  std::string dir;
  std::optional<std::string> station;
};

// Copied from the sample as they are.
constexpr std::array<const char*, 5> kCopiedFiles{"SATMAP.DAT", "NASADATA.ORB", "satnames.ORB", "getbul.sources",
                                                  "transmitters.json"};
constexpr const char* kStationFile = "SATBODN.DAT";
// Written by bulsel (NASADATA.SAV, NASADATA.ORB again) and elconv (SATKEPN.DAT).
constexpr std::array<const char*, 2> kConvertedFiles{"NASADATA.SAV", "SATKEPN.DAT"};

// Every file of the folder --init would write, found without regard to case
// as the programs find them.
std::vector<std::string> filesInTheWay(const fs::path& dir) {
  std::vector<std::string> names(kCopiedFiles.begin(), kCopiedFiles.end());
  names.push_back(kStationFile);
  names.insert(names.end(), kConvertedFiles.begin(), kConvertedFiles.end());
  std::vector<std::string> present;
  for (const std::string& name : names) {
    if (auto found = platform::findDosName(dir, name)) present.push_back(found->filename().string());
  }
  return present;
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ", ") + w;
  return s;
}

// The sample's file `name`, read whole; CommandFailure when it is not there.
std::string sampleFile(const fs::path& sample, const char* name) {
  std::optional<std::string> bytes = platform::readWholeFile(sample / name);
  if (!bytes)
    throw CommandFailure("no sample data found: " + (sample / name).string() +
                         " is missing (vellor looks for it in ../share/vellor/sample beside itself)");
  return *bytes;
}

// The station file's bytes: --station as the record keeps it, else the sample's.
std::string stationBytes(const InitOptions& o, const fs::path& sample) {
  if (o.station) {
    const records::StationBytes bytes = records::encodeStation(parseStation(*o.station));
    return std::string(bytes.begin(), bytes.end());
  }
  std::string bytes = sampleFile(sample, kStationFile);
  if (bytes.size() != static_cast<std::size_t>(records::kStationBytes))
    throw CommandFailure("the sample station " + (sample / kStationFile).string() + " is not a 42-byte record");
  return bytes;
}

std::string describeStation(const std::string& bytes) {
  records::StationBytes record{};
  std::copy_n(bytes.begin(), record.size(), record.begin());
  const records::GroundStation st = records::decodeStation(record);
  const double east = eastLongitudeOf(st.westLongitude);
  std::string label = st.label;
  while (!label.empty() && label.back() == ' ') label.pop_back();  // a call sign without a location
  return label + ", " + fixed(std::abs(st.latitude), 2) + (st.latitude < 0 ? " S " : " N ") + fixed(std::abs(east), 2) +
         (east < 0 ? " W, " : " E, ") + fixed(st.height, 0) + " m";
}

// Runs bulsel in the new folder as a user would; it runs elconv beside itself.
void convertBulletin(const fs::path& dir) {
  platform::CapturedRun run = platform::runProgramIn(platform::selfDirectory(), "bulsel", {}, dir);
  if (!run.result.started)
    throw CommandFailure("bulsel was not found beside vellor nor on PATH; the files copied stay in " + dir.string() +
                         " (run bulsel there)");
  if (run.result.status != 0 || !platform::findDosName(dir, "SATKEPN.DAT"))
    throw CommandFailure(run.output + "bulsel ended with status " + std::to_string(run.result.status) +
                         "; the files copied stay in " + dir.string());
}

void sayWhatIsNext(std::ostream& out, const InitOptions& o, const std::string& station) {
  out << "Made the data folder " << o.dir << ":\n"
      << "  SATMAP.DAT      the map\n"
      << "  satnames.ORB    the satellites bulsel keeps from a bulletin, and their names\n"
      << "  NASADATA.SAV    the sample bulletin, of January 2018\n"
      << "  NASADATA.ORB    its satellites of satnames.ORB, as bulsel wrote them\n"
      << "  SATKEPN.DAT     the element file elconv made of them\n"
      << "  SATBODN.DAT     the station: " << station << "\n"
      << "  getbul.sources  where getbul fetches today's element sets\n"
      << "  transmitters.json  the sample satellites' transmitters (SatNOGS DB's frequencies)\n"
      << "Next:\n"
      << "  cd " << o.dir << "\n"
      << "  getbul          fetch today's element sets (the sample's are of January 2018);\n"
      << "                  bulsel and elconv then renew SATKEPN.DAT\n"
      << "  vellor          the interactive program\n"
      << "  vellor passes   the passes of the next 24 hours, once getbul has fetched today's sets\n";
}

// Mend: on DOS a data folder was the floppy copied by hand; here vellor --init makes one and never
// overwrites a file (docs/fidelity.md, vellor --init DIR).
int runInit(const InitOptions& o, CommandIo& io) {
  const fs::path dir = o.dir;
  const fs::path sample = platform::sampleFolderBeside(platform::selfDirectory());
  // Everything is checked before the first file is written.
  if (o.station) parseStation(*o.station);  // a bad station is a bad command line, whatever else
  std::vector<std::pair<std::string, std::string>> copies;
  for (const char* name : kCopiedFiles) copies.emplace_back(name, sampleFile(sample, name));
  const std::string station = stationBytes(o, sample);
  std::string why;
  if (!platform::makeFolder(dir, why)) throw CommandFailure("cannot make the folder " + o.dir + ": " + why);
  const std::vector<std::string> present = filesInTheWay(dir);
  if (!present.empty()) throw CommandFailure(o.dir + " holds " + joined(present) + " already; nothing was written");
  copies.emplace_back(kStationFile, station);
  for (const auto& [name, bytes] : copies) {
    if (!platform::writeWholeFile(dir / name, bytes)) throw CommandFailure("cannot write " + (dir / name).string());
  }
  convertBulletin(dir);
  sayWhatIsNext(io.out, o, describeStation(station));
  return kDone;
}

}  // namespace

void addInitOption(CLI::App& vellor, CommandAction& action) {
  auto o = std::make_shared<InitOptions>();
  CLI::Option* init =
      vellor.add_option("--init", o->dir,
                        "Make the data folder DIR: the map, the sample bulletin and name list, getbul's source list,\n"
                        "the station file, and SATKEPN.DAT converted from the bulletin by bulsel and elconv.\n"
                        "Writes nothing when any of those files is there already");
  init->option_text("DIR");
  vellor
      .add_option("--station", o->station,
                  "With --init: the station " + std::string(kStationForms) +
                      "\n(default: the sample's station): " + std::string(kStationHelp))
      ->option_text("STATION")
      ->needs(init);
  vellor.callback([o, init, &vellor, &action] {
    if (init->count() == 0) return;
    if (!vellor.get_subcommands().empty())
      throw CLI::ValidationError("--init", "makes a data folder and takes no subcommand");
    action = [o](CommandIo& io) { return runInit(*o, io); };
  });
}

}  // namespace cli
