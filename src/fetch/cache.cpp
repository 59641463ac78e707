#include "fetch/cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fetch {

namespace fs = std::filesystem;

namespace {

std::string keyOf(const std::string& source) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char c : source) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool writeWhole(const fs::path& target, const std::string& bytes) {
  fs::path temporary = target;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

void setModificationTime(const fs::path& p, std::time_t at) {
  struct timespec times[2] = {{at, 0}, {at, 0}};
  utimensat(AT_FDCWD, p.c_str(), times, 0);
}

}  // namespace

std::optional<CachedAnswer> loadCached(const fs::path& folder, const std::string& source) {
  std::string key = keyOf(source);
  fs::path bodyPath = folder / (key + ".txt");
  std::ifstream body(bodyPath, std::ios::binary);
  std::ifstream meta(folder / (key + ".meta"));
  struct stat st {};
  if (!body || !meta || stat(bodyPath.c_str(), &st) != 0) return std::nullopt;
  CachedAnswer a;
  std::string line;
  bool same = false;
  while (std::getline(meta, line)) {
    if (line == "source " + source) same = true;
    if (line.rfind("last-modified ", 0) == 0) a.lastModified = static_cast<std::time_t>(std::stoll(line.substr(14)));
  }
  if (!same) return std::nullopt;  // another source with the same hash
  std::ostringstream bytes;
  bytes << body.rdbuf();
  a.body = bytes.str();
  a.fetchedAt = st.st_mtime;
  return a;
}

bool storeCached(const fs::path& folder, const std::string& source, const std::string& body,
                 std::optional<std::time_t> lastModified, std::time_t fetchedAt) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return false;
  std::string key = keyOf(source);
  std::string meta = "source " + source + "\n";
  if (lastModified) meta += "last-modified " + std::to_string(static_cast<long long>(*lastModified)) + "\n";
  if (!writeWhole(folder / (key + ".meta"), meta) || !writeWhole(folder / (key + ".txt"), body)) return false;
  setModificationTime(folder / (key + ".txt"), fetchedAt);
  return true;
}

void markConfirmed(const fs::path& folder, const std::string& source, std::time_t at) {
  setModificationTime(folder / (keyOf(source) + ".txt"), at);
}

}  // namespace fetch
