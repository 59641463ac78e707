// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP(S) GET through libcurl: connect and overall timeouts, redirects
// followed (from an https URL to https only, from an http URL to http or
// https), a User-Agent, the status checked, a conditional request when
// asked. The only place that knows libcurl.
#pragma once
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace fetch {

constexpr std::size_t kMaxAnswerBytes = std::size_t{64} << 20;

struct HttpOptions {
  long connectTimeoutSeconds = 20;
  long totalTimeoutSeconds = 120;  // the whole transfer, redirects included
  std::string userAgent;
  std::optional<std::time_t> ifModifiedSince;       // UTC seconds; a 304 answer is then `notModified`
  std::size_t maxBytes = kMaxAnswerBytes;           // a larger body is refused
  std::function<void(std::size_t bytes)> progress;  // called as bytes arrive
  std::string caBundle;                             // certificates to trust; empty: the system's
};

struct HttpAnswer {
  bool ok = false;           // a 2xx body, or a 304 to a conditional request
  bool notModified = false;  // 304
  long status = 0;           // the HTTP status; 0 when no answer came
  std::string body;
  std::optional<std::time_t> lastModified;  // the answer's Last-Modified
  std::string error;                        // why not ok: "HTTP 404", "timed out after 120 s", curl's own text
  // Set when the URL answered 301 or 308 (moved for good) and the new place
  // was asked: the URL after the permanent redirects that came first.
  std::string movedTo;
};

// The schemes a redirect from `url` may lead to: "https" from an https URL
// (never down to plain http), "http,https" from an http URL; schemes in
// any case.
std::string redirectProtocolsFor(const std::string& url);

HttpAnswer httpGet(const std::string& url, const HttpOptions& options);

}  // namespace fetch
