// SPDX-License-Identifier: GPL-3.0-or-later
#include "getbul/getbul.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <stdexcept>
#include <thread>

#include "fetch/cache.h"
#include "fetch/http.h"
#include "fetch/url.h"
#include "platform/command.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/program.h"

namespace getbul {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProblemsShown = 10;          // per source; the rest are counted
constexpr std::size_t kTransmitterListHead = 8192;  // bytes of a file that tell a transmitter list

struct Options {
  std::vector<std::string> sources;
  std::vector<int> sourceLines;  // of each source in the source list; none when given on the command line
  bool noSelect = false;
  bool force = false;
  long connectTimeout = 20;  // seconds
  long totalTimeout = 120;   // seconds, per source
};

// "scheme://" at the start of `s`, the scheme in any case (HTTP:// is http://).
bool hasScheme(const std::string& s, std::string_view scheme) {
  if (s.size() < scheme.size() + 3 || s.compare(scheme.size(), 3, "://") != 0) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != scheme[i]) return false;
  return true;
}

bool isUrl(const std::string& s) { return hasScheme(s, "http") || hasScheme(s, "https"); }

std::string trimmed(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

std::string ageText(std::time_t seconds) {
  if (seconds < 0) seconds = 0;
  long minutes = static_cast<long>(seconds / 60);
  if (minutes < 60) return std::to_string(minutes) + " min";
  long hours = minutes / 60;
  if (hours < 48) return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
  return std::to_string(hours / 24) + " days";
}

// A short name for the summary: a CelesTrak group or catalogue number, else
// the last part of the path.
std::string shortLabel(const std::string& source) {
  for (const char* key : {"GROUP=", "CATNR=", "NAME=", "INTDES="}) {
    std::size_t at = source.find(key);
    if (at != std::string::npos) {
      std::size_t end = source.find('&', at);
      return source.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
  }
  std::string path = source.substr(0, source.find('?'));
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void readInto(SourceOutcome& o, const std::string& text) {
  if (elements::looksLikeTransmitterList(text))
    o.transmitters = elements::readTransmitters(text);
  else
    o.read = elements::readElementSets(text);
}

// What a source gave that is worth keeping: element sets, or a transmitter list taken.
bool gaveSomething(const SourceOutcome& o) {
  return !o.read.sets.empty() || (o.transmitters && !o.transmitters->refused);
}

// The kept answer of `url`, or none; what is wrong with a damaged one is
// said once, and the source is fetched again.
std::optional<fetch::CachedAnswer> cachedAnswer(const fs::path& cacheDir, const std::string& url, SourceOutcome& o) {
  fetch::CacheLookup kept = fetch::lookUpCached(cacheDir, url, fetch::kMaxAnswerBytes);
  if (kept.kept == fetch::Kept::Damaged)
    o.cacheNotes.push_back("the answer kept in " + std::string(kCacheFolderName) + " was damaged (" + kept.why +
                           "); it is fetched again");
  if (kept.kept == fetch::Kept::Unreadable)
    o.cacheNotes.push_back("the answer kept in " + std::string(kCacheFolderName) + " cannot be read (" + kept.why +
                           "); it is fetched again");
  if (kept.kept != fetch::Kept::Answer) return std::nullopt;
  return std::move(kept.answer);
}

// A URL: the kept answer within two hours, else a (conditional) request;
// a failed request falls back to the kept answer.
SourceOutcome urlSource(const std::string& url, const Options& opt, const GetbulRun& run) {
  SourceOutcome o;
  o.source = url;
  fs::path cacheDir = run.dataDir / kCacheFolderName;
  std::optional<fetch::CachedAnswer> cached = cachedAnswer(cacheDir, url, o);
  if (cached && !opt.force && run.now - cached->fetchedAt < kCacheHoldSeconds && run.now >= cached->fetchedAt) {
    o.origin = Origin::CachedRecent;
    o.ageSeconds = run.now - cached->fetchedAt;
    readInto(o, cached->body);
    return o;
  }
  fetch::HttpOptions http;
  http.connectTimeoutSeconds = opt.connectTimeout;
  http.totalTimeoutSeconds = opt.totalTimeout;
  http.userAgent = userAgent();
  if (cached && !opt.force) http.ifModifiedSince = cached->lastModified.value_or(cached->fetchedAt);
  if (run.progress) {
    std::ostream* err = run.err;
    std::string label = shortLabel(fetch::shownUrl(url));
    http.progress = [err, label](std::size_t bytes) {
      *err << "\r" << label << ": " << bytes << " bytes\x1b[K" << std::flush;
    };
    *err << "\r" << label << ": connecting\x1b[K" << std::flush;
  }
  fetch::HttpAnswer a = fetch::httpGet(url, http);
  if (run.progress) *run.err << "\r\x1b[K" << std::flush;
  o.movedTo = a.movedTo;
  if (a.ok && a.notModified && cached) {
    fetch::markConfirmed(cacheDir, url, run.now);
    o.origin = Origin::NotModified;
    readInto(o, cached->body);
    return o;
  }
  if (a.ok && !a.notModified) {
    readInto(o, a.body);
    o.origin = Origin::Fetched;
    // Only an answer that holds element sets replaces the kept one; one
    // without (CelesTrak's "No GP data found", an error page) counts as a
    // failed fetch.
    if (gaveSomething(o)) {
      std::string why = fetch::storeCached(cacheDir, url, a.body, a.lastModified, run.now);
      if (!why.empty())
        o.cacheNotes.push_back("the answer was not kept in " + std::string(kCacheFolderName) + ": " + why);
      return o;
    }
    if (!cached) return o;
    a.ok = false;
    a.error = "no element set in the answer";
  }
  o.error = a.ok ? "not modified, but no answer is kept" : a.error;
  if (cached) {
    o.origin = Origin::CachedAfterFailure;
    o.ageSeconds = run.now - cached->fetchedAt;
    readInto(o, cached->body);
  }
  return o;
}

SourceOutcome fileSource(const std::string& source, const GetbulRun& run) {
  SourceOutcome o;
  o.source = source;
  fs::path p = hasScheme(source, "file") ? fs::path(source.substr(7)) : fs::path(source);
  if (p.is_relative()) p = run.dataDir / p;
  try {
    // A transmitter list is told by its first 8 KB; only then is it read
    // whole, one byte past the list's limit to tell a list that is too
    // large. Element sets are read by their own reader, once.
    const auto head = platform::readFileStart(p, kTransmitterListHead);
    const auto whole = head && elements::looksLikeTransmitterList(
                                   std::string_view(reinterpret_cast<const char*>(head->data()), head->size()))
                           ? platform::readFileStart(p, elements::kLargestTransmitterList + 1)
                           : std::nullopt;
    if (whole) {
      readInto(o, std::string(whole->begin(), whole->end()));
    } else {
      o.read = elements::readElementFile(p);
    }
    o.origin = Origin::LocalFile;
  } catch (const std::runtime_error& e) {
    o.error = e.what();
  }
  return o;
}

SourceOutcome obtain(const std::string& source, const Options& opt, const GetbulRun& run) {
  if (isUrl(source)) return urlSource(source, opt, run);
  std::size_t scheme = source.find("://");
  if (scheme != std::string::npos && !hasScheme(source, "file")) {
    SourceOutcome o;
    o.source = source;
    o.error = "only http://, https:// and local files are read";
    return o;
  }
  return fileSource(source, run);
}

// A transmitter list's lines: how many entries, or why it was refused; the
// entries skipped. `shown`: the source as messages name it.
void reportTransmitters(const SourceOutcome& o, const std::string& shown, std::ostream& err) {
  const elements::TransmitterRead& t = *o.transmitters;
  if (t.refused) {
    err << shown << ": transmitter list refused: " << t.why << "\n";
    return;
  }
  err << shown << ": " << t.transmitters.size() << (t.transmitters.size() == 1 ? " transmitter" : " transmitters")
      << " (SatNOGS DB)\n";
  for (std::size_t i = 0; i < t.problems.size() && i < kProblemsShown; ++i)
    err << shown << ": " << t.problems[i] << "\n";
  if (t.problems.size() > kProblemsShown)
    err << shown << ": " << t.problems.size() - kProblemsShown << " more entries skipped\n";
}

// The source's own line: what was read, or why nothing; then its problems.
void report(const SourceOutcome& o, const std::string& shown, std::ostream& err) {
  if (o.transmitters && o.origin == Origin::LocalFile) {
    reportTransmitters(o, shown, err);
    return;
  }
  if (o.transmitters && o.origin != Origin::Failed) {
    if (o.origin != Origin::Fetched)
      err << shown << ": " << (o.error.empty() ? "" : "failed: " + o.error + "; ") << "the answer kept from "
          << ageText(o.ageSeconds) << " ago\n";
    reportTransmitters(o, shown, err);
    return;
  }
  std::size_t n = o.read.sets.size();
  std::string sets = std::to_string(n) + (n == 1 ? " set" : " sets");
  std::string form = o.read.form == elements::Form::Unknown ? "" : " (" + elements::formName(o.read.form) + ")";
  switch (o.origin) {
    case Origin::Failed: err << shown << ": failed: " << o.error << "\n"; return;
    case Origin::CachedAfterFailure:
      err << shown << ": failed: " << o.error << "; using the answer kept from " << ageText(o.ageSeconds)
          << " ago: " << sets << form << "\n";
      break;
    case Origin::CachedRecent:
      err << shown << ": fetched " << ageText(o.ageSeconds) << " ago, not fetched again within 2 hours: " << sets
          << form << "\n";
      break;
    case Origin::NotModified: err << shown << ": not modified since the last fetch: " << sets << form << "\n"; break;
    case Origin::LocalFile:
    case Origin::Fetched: err << shown << ": " << sets << form << "\n"; break;
  }
  if (n == 0 && o.read.problems.empty()) err << shown << ": no element set in it\n";
  for (std::size_t i = 0; i < o.read.problems.size() && i < kProblemsShown; ++i) {
    const elements::ReadProblem& p = o.read.problems[i];
    err << shown;
    if (p.line > 0) err << " line " << p.line;
    bool entry = p.line > 0 || p.why.rfind("record ", 0) == 0;
    err << ": " << p.why << (entry ? "; entry skipped" : "") << "\n";
  }
  if (o.read.problems.size() > kProblemsShown)
    err << shown << ": " << o.read.problems.size() - kProblemsShown << " more entries skipped\n";
}

// A permanent redirect, said where the user can change it.
void reportMoved(const SourceOutcome& o, const std::string& shown, std::ostream& err) {
  if (o.movedTo.empty()) return;
  const std::string movedTo = fetch::shownUrl(o.movedTo);
  if (o.listLine > 0)
    err << kSourceListName << " line " << o.listLine << ": moved to " << movedTo << ": change the line\n";
  else
    err << shown << ": moved to " << movedTo << ": use the new URL\n";
}

// All that is said of a source: its report, what went wrong with its kept
// answer, where it has moved. The source is named without its password or
// query secrets (fetch::shownUrl): what getbul says may be read over the
// user's shoulder, pasted into a report or kept in a log.
void reportSource(const SourceOutcome& o, std::ostream& err) {
  const std::string shown = fetch::shownUrl(o.source);
  report(o, shown, err);
  for (const std::string& note : o.cacheNotes) err << shown << ": " << note << "\n";
  reportMoved(o, shown, err);
}

// `setCounts`: the sets each source gave, counted before the merge took them.
std::string summaryOf(const std::vector<SourceOutcome>& outcomes, const std::vector<std::size_t>& setCounts,
                      const Merged& merged, bool written) {
  std::string s = "getbul:";
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const SourceOutcome& o = outcomes[i];
    s += (i ? ", " : " ") + shortLabel(fetch::shownUrl(o.source)) + " ";
    if (o.origin == Origin::Failed) {
      s += "failed";
      continue;
    }
    s += o.transmitters
             ? (o.transmitters->refused ? std::string("refused")
                                        : std::to_string(o.transmitters->transmitters.size()) + " transmitters")
             : std::to_string(setCounts[i]);
    if (o.origin == Origin::CachedRecent || o.origin == Origin::NotModified) s += " (cached)";
    if (o.origin == Origin::CachedAfterFailure) s += " (cached, " + ageText(o.ageSeconds) + " old)";
    for (const auto& p : o.read.problems)
      if (p.line > 0 || p.why.rfind("record ", 0) == 0) ++skipped;
    if (o.transmitters) skipped += o.transmitters->problems.size();
  }
  s += "; " + std::to_string(skipped) + " skipped, " + std::to_string(merged.duplicatesDropped) +
       " duplicates dropped; ";
  s += written ? std::to_string(merged.sets.size()) + " satellites in NASADATA.ORB" : "NASADATA.ORB not changed";
  return s;
}

bool parseOptions(const std::vector<std::string>& args, Options& opt, const GetbulRun& run, int& status) {
  CLI::App app{
      "getbul: reads element sets from files and http(s) URLs (two-line, three-line, bulletin, OMM XML, "
      "JSON or CSV), writes the full bulletin NASADATA.ORB and runs bulsel, which selects by satnames.ORB "
      "and runs elconv.\nWithout SOURCE, the sources are read from " +
          std::string(kSourceListName) + " in the data folder (one a line, # comments).",
      "getbul"};
  app.add_option("SOURCE", opt.sources, "a local file, or an http:// or https:// URL");
  app.add_flag("--no-select", opt.noSelect, "write NASADATA.ORB and stop (bulsel is not started)");
  app.add_flag("--force", opt.force, "fetch even within 2 hours of the last fetch, and unconditionally");
  app.add_option("--timeout", opt.totalTimeout, "seconds a source may take, all in (default 120)")
      ->check(CLI::Range(1L, 3600L));
  app.add_option("--connect-timeout", opt.connectTimeout, "seconds to wait for a connection (default 20)")
      ->check(CLI::Range(1L, 600L));
  app.set_version_flag("--version", platform::versionText("getbul"));
  std::optional<int> answered = platform::parseCommandLine(
      app, args, "getbul", *run.out, *run.err,
      [](const std::string& what) { return "getbul: " + what + " (getbul --help tells the options)\n"; });
  if (!answered) return true;
  status = *answered;
  return false;
}

bool writeBulletin(const fs::path& dataDir, const std::vector<elements::ElementSet>& sets, std::time_t now,
                   std::size_t sourceCount, std::ostream& err) {
  try {
    // The parts have their CR LF already: written as they stand.
    platform::ReplacingWriter w = platform::beginReplace(platform::dosPath(dataDir, "NASADATA.ORB"), false);
    bool whole = true;
    makeBulletin(sets, now, sourceCount,
                 [&](std::string_view part) { whole = whole && platform::writeBytes(w, part) == part.size(); });
    if (!whole || !platform::commitReplace(w)) {
      platform::abandonReplace(w);
      err << "getbul: NASADATA.ORB could not be written in full; the old one is kept\n";
      return false;
    }
  } catch (const platform::DosError& e) {
    err << "getbul: NASADATA.ORB could not be created: " << e.what() << "\n";
    return false;
  }
  return true;
}

// transmitters.json written whole through a temporary and a rename, as
// NASADATA.ORB is; the old one is kept when it cannot be.
void writeTransmitters(const fs::path& dataDir, const std::vector<elements::Transmitter>& list, std::ostream& err) {
  const fs::path target =
      platform::findDosName(dataDir, kTransmittersName).value_or(dataDir / std::string(kTransmittersName));
  const std::string text = elements::transmittersJson(list);
  try {
    platform::ReplacingWriter w = platform::beginReplace(target, false);
    if (platform::writeBytes(w, text) != text.size() || !platform::commitReplace(w)) {
      platform::abandonReplace(w);
      err << "getbul: " << kTransmittersName << " could not be written in full; the old one is kept\n";
      return;
    }
  } catch (const platform::DosError& e) {
    err << "getbul: " << kTransmittersName << " could not be created: " << e.what() << "\n";
    return;
  }
  std::set<long> satellites;
  for (const elements::Transmitter& t : list) satellites.insert(t.catalogueNumber);
  err << "getbul: " << list.size() << (list.size() == 1 ? " transmitter" : " transmitters") << " of "
      << satellites.size() << (satellites.size() == 1 ? " satellite" : " satellites") << " in " << kTransmittersName
      << "\n";
}

bool anyTransmitterList(const std::vector<SourceOutcome>& outcomes) {
  for (const SourceOutcome& o : outcomes)
    if (o.transmitters && !o.transmitters->refused) return true;
  return false;
}

// The sources of getbul.sources, whole or not at all: a list cut short
// would use the part of a line before the cut, a host it does not name.
bool readSourceListFile(const fs::path& dataDir, Options& opt, std::ostream& err) {
  auto listPath = platform::findDosName(dataDir, kSourceListName);
  std::optional<std::vector<std::uint8_t>> list;
  if (listPath) list = platform::readFileStart(*listPath, kMaxSourceListBytes + 1);
  if (!list) {
    err << "getbul: no source given and no " << kSourceListName << " in " << dataDir.string() << " (getbul --help)\n";
    return false;
  }
  if (list->size() > kMaxSourceListBytes) {
    err << "getbul: " << kSourceListName << " is larger than 1 MiB\n";
    return false;
  }
  for (ListedSource& s : readSourceList(std::string(list->begin(), list->end()))) {
    opt.sources.push_back(std::move(s.text));
    opt.sourceLines.push_back(s.line);
  }
  if (opt.sources.empty()) {
    err << "getbul: " << kSourceListName << " names no source\n";
    return false;
  }
  return true;
}

}  // namespace

std::vector<elements::Transmitter> transmittersOf(const std::vector<SourceOutcome>& outcomes,
                                                  const std::vector<elements::ElementSet>& sets) {
  std::set<long> numbers;
  for (const elements::ElementSet& s : sets)
    if (s.catalogueNumber > 0) numbers.insert(s.catalogueNumber);
  std::vector<elements::Transmitter> kept;
  std::set<std::string> seen;
  for (const SourceOutcome& o : outcomes) {
    if (!o.transmitters || o.transmitters->refused) continue;
    for (const elements::Transmitter& t : o.transmitters->transmitters)
      if (numbers.count(t.catalogueNumber) && seen.insert(t.uuid).second) kept.push_back(t);
  }
  return kept;
}

std::string userAgent() { return "getbul/" + std::string(platform::version()) + " (vellor satellite tracking)"; }

std::vector<ListedSource> readSourceList(std::string_view text) {
  std::vector<ListedSource> sources;
  std::size_t i = 0;
  for (int n = 1; i <= text.size(); ++n) {
    std::size_t j = text.find('\n', i);
    std::string_view line = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    std::string s = trimmed(line.substr(0, line.find('#')));
    if (!s.empty()) sources.push_back({s, n});
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return sources;
}

Merged mergeNewest(std::vector<SourceOutcome>& outcomes) {
  Merged m;
  std::size_t total = 0;
  for (const SourceOutcome& o : outcomes) total += o.read.sets.size();
  std::unordered_map<long, std::size_t> whereNumber;       // catalogue number -> place in m.sets
  std::unordered_map<std::string, std::size_t> whereName;  // for the sets without a number
  whereNumber.reserve(total);
  // A set into its place, `at` when its satellite is new (true); else the
  // newer of it and the one kept stays where that one is.
  auto place = [&](elements::ElementSet& s, std::size_t at) {
    std::size_t first = at;  // where the satellite was first seen
    if (s.catalogueNumber > 0) {
      auto [where, isNew] = whereNumber.try_emplace(s.catalogueNumber, at);
      if (isNew) return true;
      first = where->second;
    } else {
      auto [where, isNew] = whereName.try_emplace(s.name, at);
      if (isNew) return true;
      first = where->second;
    }
    ++m.duplicatesDropped;
    elements::ElementSet& kept = m.sets[first];
    if (s.epochYear > kept.epochYear || (s.epochYear == kept.epochYear && s.epochDay > kept.epochDay))
      kept = std::move(s);
    return false;
  };
  for (SourceOutcome& o : outcomes) {
    if (m.sets.empty()) {
      // The first source's list becomes the merged one, its new satellites
      // moved up over the duplicates in place: no second list is made.
      m.sets = std::move(o.read.sets);
      std::size_t placed = 0;
      for (std::size_t i = 0; i < m.sets.size(); ++i)
        if (place(m.sets[i], placed)) {
          if (i != placed) m.sets[placed] = std::move(m.sets[i]);
          ++placed;
        }
      m.sets.erase(m.sets.begin() + static_cast<std::ptrdiff_t>(placed), m.sets.end());
      m.sets.reserve(total);
    } else {
      for (elements::ElementSet& s : o.read.sets)
        if (place(s, m.sets.size())) m.sets.push_back(std::move(s));
    }
    o.read.sets.clear();
  }
  return m;
}

// Mend: on DOS bulsel l started a program outside the system; here getbul is ours and writes a full
// bulletin of its own header (docs/fidelity.md, getbul).
void makeBulletin(const std::vector<elements::ElementSet>& sets, std::time_t now, std::size_t sourceCount,
                  const std::function<void(std::string_view)>& write) {
  char when[32];
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  // Never "- Current NASA Prediction": bulsel must take this bulletin as a
  // full one and keep it as NASADATA.SAV.
  write("getbul " + std::string(platform::version()) + ": " + std::to_string(sets.size()) + " element sets from " +
        std::to_string(sourceCount) + (sourceCount == 1 ? " source, " : " sources, ") + when + "\r\n" +
        std::string(kSyncLine) + "\r\n");
  // Every reader gives names made safe for a bulletin (elements::makeSafe):
  // one line of at most 100 characters that reads back as a name.
  // The entries are made in parts of kSetsAPart by helpers, a part each in
  // turn; this thread writes each part once it is made, while the helpers
  // make the next, and lets it go.
  constexpr std::size_t kSetsAPart = 2000;
  const std::size_t parts = (sets.size() + kSetsAPart - 1) / kSetsAPart;
  if (parts == 1) {
    std::string text;
    for (const elements::ElementSet& set : sets) elements::appendEntry(text, set, "\r\n");
    write(text);
    return;
  }
  std::vector<std::string> texts(parts);
  std::vector<char> made(parts, 0);
  std::mutex lock;
  std::condition_variable partMade;
  std::atomic<std::size_t> nextPart{0};
  auto helper = [&] {
    for (std::size_t part = nextPart++; part < parts; part = nextPart++) {
      std::string text;
      std::size_t from = part * kSetsAPart, to = std::min(sets.size(), from + kSetsAPart);
      text.reserve((to - from) * 172);  // a name and two lines of 69, with their CR LF
      for (std::size_t i = from; i < to; ++i) elements::appendEntry(text, sets[i], "\r\n");
      {
        std::lock_guard<std::mutex> guard(lock);
        texts[part] = std::move(text);
        made[part] = 1;
      }
      partMade.notify_all();
    }
  };
  struct Helpers {
    std::vector<std::thread> threads;
    ~Helpers() {
      for (std::thread& t : threads) t.join();
    }
  } helpers;
  const std::size_t count = std::min<std::size_t>({parts, std::max(1u, std::thread::hardware_concurrency()), 8});
  for (std::size_t i = 0; i < count; ++i) helpers.threads.emplace_back(helper);
  for (std::size_t part = 0; part < parts; ++part) {
    std::string text;
    {
      std::unique_lock<std::mutex> guard(lock);
      partMade.wait(guard, [&] { return made[part] != 0; });
      text = std::move(texts[part]);
    }
    write(text);
  }
}

int runGetbul(const std::vector<std::string>& args, const GetbulRun& run) {
  Options opt;
  int status = 0;
  if (!parseOptions(args, opt, run, status)) return status;
  std::ostream& err = *run.err;

  // The start of every program: SIGXFSZ ignored, so a write past the file
  // size limit fails as on a full disk; the temporaries of killed runs, of
  // NASADATA.ORB and of the cache, removed.
  platform::prepareFiles(run.dataDir);
  platform::removeStaleTemporaries(run.dataDir / kCacheFolderName);

  if (opt.sources.empty() && !readSourceListFile(run.dataDir, opt, err)) return 1;

  std::vector<SourceOutcome> outcomes;
  for (std::size_t i = 0; i < opt.sources.size(); ++i) {
    outcomes.push_back(obtain(opt.sources[i], opt, run));
    if (i < opt.sourceLines.size()) outcomes.back().listLine = opt.sourceLines[i];
    reportSource(outcomes.back(), err);
  }
  std::vector<std::size_t> setCounts;
  for (const SourceOutcome& o : outcomes) setCounts.push_back(o.read.sets.size());
  Merged merged = mergeNewest(outcomes);
  bool written = !merged.sets.empty() && writeBulletin(run.dataDir, merged.sets, run.now, opt.sources.size(), err);
  // The transmitters only beside a bulletin written, and only when a list was read this run.
  if (written && anyTransmitterList(outcomes))
    writeTransmitters(run.dataDir, transmittersOf(outcomes, merged.sets), err);
  err << summaryOf(outcomes, setCounts, merged, written) << "\n";
  if (merged.sets.empty()) err << "getbul: no source gave an element set\n";
  if (!written) return 1;
  if (opt.noSelect) return 0;
  err.flush();
  return platform::runProgram(run.selfDir, "bulsel", {}).status;
}

}  // namespace getbul
