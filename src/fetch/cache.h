// SPDX-License-Identifier: GPL-3.0-or-later
// Each source's last answer, kept in the cache folder of the data folder as
// a pair of files named by the source's key:
//   <key>.txt   the body as received; its modification time is when it was
//               fetched or last confirmed by a 304
//   <key>.meta  what it is, one "word value" a line: "source URL" (a URL's
//               user name and password left out, the values of its secret
//               query parameters "***"), "source-sha256 HEX" for a URL
//               that had either, "last-modified N" (the server's
//               Last-Modified, UTC seconds) when it gave one
// The key is a 64-bit FNV-1a hash of the source text in hex (16 digits);
// for a URL with a user name, a password or a query secret (an API key) it
// is the SHA-256 of the text (64 digits), so neither the files' names nor
// their contents give them away.
// Both files are mode 0600.
//
// Two getbul runs at once: each writes temporaries of its own and renames
// the pair into place under the lock CACHE.LCK of the folder, body first;
// a reader opens the pair under the same lock. So no one sees, or leaves,
// the body of one answer beside the metadata of another.
#pragma once
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fetch/url.h"

namespace fetch {

constexpr std::string_view kCacheLockName = "CACHE.LCK";
// A reader holds the lock while it reads at most 64 MiB, a writer while
// it renames two files.
constexpr std::chrono::milliseconds kCacheLockWait{10000};
constexpr std::size_t kMaxMetaBytes = 64 * 1024;

struct CachedAnswer {
  std::string body;
  std::time_t fetchedAt = 0;                // UTC seconds
  std::optional<std::time_t> lastModified;  // the server's, when it gave one
};

// The metadata file's content.
struct CacheMeta {
  std::string source;        // without a user name, a password or a query secret
  std::string sourceSha256;  // of the whole source text, when it had one; else empty
  std::optional<std::time_t> lastModified;
};
struct ParsedMeta {
  CacheMeta meta;
  std::string fault;  // empty when the text reads; else what is wrong with it
};
// Every line one of the three words and its value, each word at most once,
// "source" present, last-modified a whole number of seconds from 1970 to
// the end of the year 9999, the hash 64 lower-case hex digits.
ParsedMeta parseCacheMeta(std::string_view text);
std::string cacheMetaText(const CacheMeta& meta);

std::string cacheKey(const std::string& source);

enum class Kept {
  Nothing,     // no answer kept (or only one of another source with the same hash)
  Answer,      // `answer` holds it
  Damaged,     // the pair did not read (`why`); it has been removed
  Unreadable,  // the pair could not be looked at now (`why`); left as it is
};
struct CacheLookup {
  Kept kept = Kept::Nothing;
  CachedAnswer answer;
  std::string why;
};
CacheLookup lookUpCached(const std::filesystem::path& folder, const std::string& source, std::size_t maxBodyBytes);

// Keeps a new answer in place of the old one. Answers an empty text when it
// is kept, else why not ("No space left on device"); then the previous
// pair is left whole and no temporary is left behind. The fetch counts
// either way: it is only not kept.
std::string storeCached(const std::filesystem::path& folder, const std::string& source, const std::string& body,
                        std::optional<std::time_t> lastModified, std::time_t fetchedAt);
// A 304: the kept answer is confirmed now.
void markConfirmed(const std::filesystem::path& folder, const std::string& source, std::time_t at);

}  // namespace fetch
