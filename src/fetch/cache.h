// Each source's last answer, kept in the cache folder of the data folder:
// the body as received (<key>.txt, its modification time = when it was
// fetched or last confirmed by a 304) and a line of what it is
// (<key>.meta: the source and the server's Last-Modified). The key is a
// 64-bit FNV-1a hash of the source text in hex.
#pragma once
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace fetch {

struct CachedAnswer {
  std::string body;
  std::time_t fetchedAt = 0;                // UTC seconds
  std::optional<std::time_t> lastModified;  // the server's, when it gave one
};

std::optional<CachedAnswer> loadCached(const std::filesystem::path& folder, const std::string& source);
// Written beside and renamed into place; false when the folder or a file
// cannot be written (the fetch still counts, it is only not kept).
bool storeCached(const std::filesystem::path& folder, const std::string& source, const std::string& body,
                 std::optional<std::time_t> lastModified, std::time_t fetchedAt);
// A 304: the kept answer is confirmed now.
void markConfirmed(const std::filesystem::path& folder, const std::string& source, std::time_t at);

}  // namespace fetch
