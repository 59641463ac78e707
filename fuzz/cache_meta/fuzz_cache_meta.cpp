// SPDX-License-Identifier: GPL-3.0-or-later
// getbul's cache metadata on any bytes: a text either reads or names its
// fault; what reads is written back to a text that reads to the same; and
// the same bytes as a URL lose their credentials and query secrets for
// good, and are kept under a SHA-256 name when they had either.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fetch/cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  fetch::ParsedMeta p = fetch::parseCacheMeta(text);
  if (p.fault.empty()) {
    std::string again = fetch::cacheMetaText(p.meta);
    fetch::ParsedMeta q = fetch::parseCacheMeta(again);
    if (!q.fault.empty() || q.meta.source != p.meta.source || q.meta.sourceSha256 != p.meta.sourceSha256 ||
        q.meta.lastModified != p.meta.lastModified || fetch::cacheMetaText(q.meta) != again)
      std::abort();
  }
  std::string url(text);
  std::string bare = fetch::withoutCredentials(url);
  if (fetch::hasCredentials(bare) || (!fetch::hasCredentials(url) && bare != url)) std::abort();
  std::string kept = fetch::withoutSecrets(url);
  if (fetch::hasSecrets(kept) || (!fetch::hasSecrets(url) && kept != url)) std::abort();
  if (fetch::hasCredentials(url) && !fetch::hasSecrets(url)) std::abort();
  std::size_t keyLength = fetch::cacheKey(url).size();
  if (keyLength != (fetch::hasSecrets(url) ? 64u : 16u)) std::abort();
  return 0;
}
