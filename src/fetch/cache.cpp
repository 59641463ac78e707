// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/cache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/error.h"
#include "platform/files.h"

namespace fetch {

namespace fs = std::filesystem;

namespace {

// The last second of the year 9999, UTC: no server's date is later.
constexpr std::time_t kLatestTime = 253402300799;
constexpr std::size_t kSha256HexDigits = 64;

std::string fnv1aKey(const std::string& source) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char c : source) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

bool isLowerHex(std::string_view s) { return s.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

std::optional<std::time_t> secondsOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::time_t t = 0;
  for (char c : digits) t = t * 10 + (c - '0');
  if (t > kLatestTime) return std::nullopt;
  return t;
}

// One line of the metadata into `meta`; answers what is wrong with it.
std::string takeMetaLine(std::string_view line, CacheMeta& meta, bool& sawSource, bool& sawHash) {
  std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return "a line without a value";
  std::string_view word = line.substr(0, blank), value = line.substr(blank + 1);
  if (word == "source") {
    if (sawSource) return "two source lines";
    if (value.empty()) return "an empty source";
    sawSource = true;
    meta.source = std::string(value);
  } else if (word == "source-sha256") {
    if (sawHash) return "two source-sha256 lines";
    if (value.size() != kSha256HexDigits || !isLowerHex(value)) return "a source-sha256 that is not a SHA-256";
    sawHash = true;
    meta.sourceSha256 = std::string(value);
  } else if (word == "last-modified") {
    if (meta.lastModified) return "two last-modified lines";
    meta.lastModified = secondsOf(value);
    if (!meta.lastModified) return "last-modified " + std::string(value.substr(0, 40)) + " is not a time";
  } else {
    return "an unknown line \"" + std::string(word.substr(0, 40)) + "\"";
  }
  return {};
}

struct PairPaths {
  fs::path body, meta;
};

PairPaths pathsOf(const fs::path& folder, const std::string& key) {
  return {folder / (key + ".txt"), folder / (key + ".meta")};
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// A whole file of at most `maxBytes`, a regular file only (never blocks on
// a FIFO or reads a device for ever); its modification time in `mtime`.
// Empty optional with `why` set when it cannot be had.
std::optional<std::string> readWhole(const fs::path& p, std::size_t maxBytes, std::time_t& mtime, std::string& why) {
  std::optional<platform::TextReader> r = platform::openTextReader(p);
  struct stat st {};
  if (!r || ::fstat(r->fd, &st) != 0) {
    why = p.filename().string() + " cannot be read";
    return std::nullopt;
  }
  mtime = st.st_mtime;
  std::string bytes;
  while (platform::readNextPiece(*r)) {
    if (bytes.size() + r->buffer.size() > maxBytes) {
      why = p.filename().string() + " is larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    bytes.append(reinterpret_cast<const char*>(r->buffer.data()), r->buffer.size());
  }
  if (r->readFailed) {
    why = p.filename().string() + " cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Reads the pair; the caller holds the lock.
CacheLookup readPair(const PairPaths& p, const std::string& source, std::size_t maxBodyBytes) {
  CacheLookup r;
  bool haveMeta = present(p.meta), haveBody = present(p.body);
  if (!haveMeta && !haveBody) return r;
  r.kept = Kept::Damaged;
  if (!haveMeta || !haveBody) {
    r.why = (haveMeta ? p.body : p.meta).filename().string() + " is missing";
    return r;
  }
  std::time_t ignored = 0;
  std::optional<std::string> metaText = readWhole(p.meta, kMaxMetaBytes, ignored, r.why);
  if (!metaText) return r;
  ParsedMeta parsed = parseCacheMeta(*metaText);
  if (!parsed.fault.empty()) {
    r.why = parsed.fault;
    return r;
  }
  if (parsed.meta.source != withoutSecrets(source) ||
      parsed.meta.sourceSha256 != (hasSecrets(source) ? sha256Hex(source) : std::string())) {
    return CacheLookup{};  // another source with the same hash: its answer is not this one's
  }
  std::optional<std::string> body = readWhole(p.body, maxBodyBytes, r.answer.fetchedAt, r.why);
  if (!body) return r;
  r.kept = Kept::Answer;
  r.why.clear();
  r.answer.body = std::move(*body);
  r.answer.lastModified = parsed.meta.lastModified;
  return r;
}

void removePair(const PairPaths& p) {
  std::error_code ec;
  fs::remove(p.body, ec);
  fs::remove(p.meta, ec);
}

// The lock of the folder, given back when it goes.
struct HeldLock {
  platform::FileLock lock;
  ~HeldLock() { platform::releaseLock(lock); }
};

void setModificationTime(const fs::path& p, std::time_t at) {
  struct timespec times[2] = {{at, 0}, {at, 0}};
  utimensat(AT_FDCWD, p.c_str(), times, 0);
}

std::string failureText(int err) { return std::strerror(err != 0 ? err : EIO); }

// A file of the pair written to its temporary and closed, not yet renamed.
std::string writeTemporary(platform::ReplacingWriter& w, const fs::path& target, const std::string& bytes) {
  try {
    w = platform::beginReplace(target, false);
  } catch (const platform::DosError& e) {
    return e.what();
  }
  platform::keepToOwner(w);
  if (platform::writeBytes(w, bytes) == bytes.size() && platform::finishReplace(w)) return {};
  std::string why = failureText(w.error);
  platform::abandonReplace(w);
  return why;
}

}  // namespace

ParsedMeta parseCacheMeta(std::string_view text) {
  ParsedMeta p;
  bool sawSource = false, sawHash = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    std::string_view line = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    i = j == std::string_view::npos ? text.size() : j + 1;
    p.fault = takeMetaLine(line, p.meta, sawSource, sawHash);
    if (!p.fault.empty()) return p;
  }
  if (!sawSource) p.fault = "no source line";
  return p;
}

std::string cacheMetaText(const CacheMeta& meta) {
  std::string text = "source " + meta.source + "\n";
  if (!meta.sourceSha256.empty()) text += "source-sha256 " + meta.sourceSha256 + "\n";
  if (meta.lastModified) text += "last-modified " + std::to_string(static_cast<long long>(*meta.lastModified)) + "\n";
  return text;
}

std::string cacheKey(const std::string& source) { return hasSecrets(source) ? sha256Hex(source) : fnv1aKey(source); }

CacheLookup lookUpCached(const fs::path& folder, const std::string& source, std::size_t maxBodyBytes) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  PairPaths p = pathsOf(folder, cacheKey(source));
  if (!present(p.body) && !present(p.meta)) return {};
  HeldLock held;
  try {
    held.lock = platform::takeLock(folder, kCacheLockName, kCacheLockWait);
  } catch (const platform::DosError&) {
    return CacheLookup{Kept::Unreadable, {}, "in use by another program"};
  }
  CacheLookup r = readPair(p, source, maxBodyBytes);
  if (r.kept == Kept::Damaged) removePair(p);
  return r;
}

std::string storeCached(const fs::path& folder, const std::string& source, const std::string& body,
                        std::optional<std::time_t> lastModified, std::time_t fetchedAt) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  PairPaths p = pathsOf(folder, cacheKey(source));
  bool secrets = hasSecrets(source);
  CacheMeta meta{withoutSecrets(source), secrets ? sha256Hex(source) : std::string(), lastModified};
  platform::ReplacingWriter bodyWriter, metaWriter;
  std::string why = writeTemporary(bodyWriter, p.body, body);
  if (why.empty()) why = writeTemporary(metaWriter, p.meta, cacheMetaText(meta));
  if (why.empty()) {
    setModificationTime(bodyWriter.temporary, fetchedAt);
    HeldLock held;
    try {
      held.lock = platform::takeLock(folder, kCacheLockName, kCacheLockWait);
    } catch (const platform::DosError& e) {
      why = e.what();
    }
    // The body first: should the metadata then fail, the new body stands
    // beside the old Last-Modified, which only asks the server again.
    if (why.empty() && !platform::commitReplace(bodyWriter)) why = failureText(bodyWriter.error);
    if (why.empty() && !platform::commitReplace(metaWriter)) why = failureText(metaWriter.error);
    // What an earlier getbul left: its fixed temporaries (<key>.txt.new,
    // cut short on a full disk), and the pair it kept under the hash of
    // the text, secrets and all.
    if (why.empty()) removePair({p.body.string() + ".new", p.meta.string() + ".new"});
    if (why.empty() && secrets) removePair(pathsOf(folder, fnv1aKey(source)));
  }
  platform::abandonReplace(bodyWriter);
  platform::abandonReplace(metaWriter);
  return why;
}

void markConfirmed(const fs::path& folder, const std::string& source, std::time_t at) {
  setModificationTime(folder / (cacheKey(source) + ".txt"), at);
}

}  // namespace fetch
