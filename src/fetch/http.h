// One HTTP(S) GET through libcurl: connect and overall timeouts, redirects
// followed, a User-Agent, the status checked, a conditional request when
// asked. The only place that knows libcurl.
#pragma once
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace fetch {

struct HttpOptions {
  long connectTimeoutSeconds = 20;
  long totalTimeoutSeconds = 120;  // the whole transfer, redirects included
  std::string userAgent;
  std::optional<std::time_t> ifModifiedSince;       // UTC seconds; a 304 answer is then `notModified`
  std::size_t maxBytes = 64u << 20;                 // a larger body is refused
  std::function<void(std::size_t bytes)> progress;  // called as bytes arrive
};

struct HttpAnswer {
  bool ok = false;           // a 2xx body, or a 304 to a conditional request
  bool notModified = false;  // 304
  long status = 0;           // the HTTP status; 0 when no answer came
  std::string body;
  std::optional<std::time_t> lastModified;  // the answer's Last-Modified
  std::string error;                        // why not ok: "HTTP 404", "timed out after 120 s", curl's own text
};

HttpAnswer httpGet(const std::string& url, const HttpOptions& options);

}  // namespace fetch
