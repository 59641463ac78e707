// SPDX-License-Identifier: GPL-3.0-or-later
// getbul: reads every element set of every source (local files, http://
// and https:// URLs), writes one full bulletin NASADATA.ORB in the form
// bulsel takes on its first run, then starts bulsel. Messages, progress
// and the summary go to standard error; bulsel writes to standard output.
// Exit status: bulsel's (or 0 with --no-select) when a bulletin was
// written, 1 when no source gave an element set, the bulletin could not
// be written or the source list is larger than 1 MiB, 2 for a bad option.
#pragma once
#include <ctime>
#include <optional>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "elements/element_set.h"
#include "elements/readers.h"
#include "elements/transmitters.h"

namespace getbul {

constexpr std::string_view kSourceListName = "getbul.sources";  // in the data folder
constexpr std::string_view kCacheFolderName = "getbul-cache";   // in the data folder
// CelesTrak asks that a group be fetched at most once in two hours.
constexpr std::time_t kCacheHoldSeconds = 2 * 60 * 60;
constexpr std::string_view kSyncLine = "- Current Two-Line Element Sets -";

std::string userAgent();  // "getbul/1.1.0 (vellor satellite tracking)", the version of platform::version()

// A list longer than this is refused whole (no line of it is used).
constexpr std::size_t kMaxSourceListBytes = std::size_t{1} << 20;

struct ListedSource {
  std::string text;
  int line = 0;  // in the source list, from 1; 0 for a source given on the command line
};
// The sources of a source list: one a line, blanks around it cut, "#" to the
// end of the line a comment, empty lines skipped.
std::vector<ListedSource> readSourceList(std::string_view text);

// How a source's sets were had.
enum class Origin { LocalFile, Fetched, CachedRecent, NotModified, CachedAfterFailure, Failed };

struct SourceOutcome {
  std::string source;
  int listLine = 0;  // its line in the source list; 0: given on the command line
  Origin origin = Origin::Failed;
  std::string error;           // why it failed (also set with CachedAfterFailure)
  std::time_t ageSeconds = 0;  // of the cached answer used
  elements::ReadResult read;
  // A source whose content is SatNOGS DB's transmitter list (told by
  // content, as the element forms are) gives transmitters, no sets.
  std::optional<elements::TransmitterRead> transmitters;
  std::vector<std::string> cacheNotes;  // what went wrong with the kept answer, one line each
  std::string movedTo;                  // the new URL, when the source answered "moved for good"
};

constexpr std::string_view kTransmittersName = "transmitters.json";  // in the data folder

// The transmitters of the sources, of the satellites of `sets` only (by
// catalogue number), in the order read; an entry seen twice (its uuid) once.
std::vector<elements::Transmitter> transmittersOf(const std::vector<SourceOutcome>& outcomes,
                                                  const std::vector<elements::ElementSet>& sets);

struct Merged {
  std::vector<elements::ElementSet> sets;  // in the order first seen
  int duplicatesDropped = 0;
};
// One set per satellite (the catalogue number; the name when it has none):
// the newer epoch is kept, in the place the satellite was first seen. The
// sets are moved out of `outcomes`, whose lists are left empty.
Merged mergeNewest(std::vector<SourceOutcome>& outcomes);

// The full bulletin as NASADATA.ORB holds it: getbul's own header line, the
// sync line, then name line and two element lines per satellite, each line
// ended by CR LF. It is given to `write` in parts, in order, each as soon
// as it is made: a large bulletin's parts are made side by side while the
// ones before them are written.
void makeBulletin(const std::vector<elements::ElementSet>& sets, std::time_t now, std::size_t sourceCount,
                  const std::function<void(std::string_view)>& write);

struct GetbulRun {
  std::filesystem::path dataDir;  // where NASADATA.ORB, the source list and the cache are
  std::filesystem::path selfDir;  // where bulsel is looked for first
  std::time_t now = 0;
  bool progress = false;        // standard error is a terminal
  std::ostream* out = nullptr;  // --help, --version
  std::ostream* err = nullptr;  // messages, summary
};

// Once the options are read, prepares as every program does at start
// (SIGXFSZ ignored; the temporaries of killed runs removed from the data
// folder and the cache).
int runGetbul(const std::vector<std::string>& args, const GetbulRun& run);

}  // namespace getbul
