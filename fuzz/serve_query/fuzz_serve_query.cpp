// SPDX-License-Identifier: GPL-3.0-or-later
// The query parameters of vellor serve's API (/api/v1/passes, /api/v1/track)
// and the headers of a change (POST): any bytes, split as a query string
// ("name=value&name=value"), must give an answer or a named refusal, never
// a crash, a hang or a value outside the limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli/serve_api.h"

namespace {

std::vector<std::pair<std::string, std::string>> queryOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> q;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('&', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const std::size_t eq = part.find('=');
    q.emplace_back(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1));
    at = end + 1;
  }
  return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto q = queryOf(text);
  cli::PassesQuery passes;
  if (!cli::parsePassesQuery(q, passes)) {
    if (!(passes.hours > 0 && passes.hours <= cli::kMaxPassHours)) std::abort();
    if (!(passes.minElevationDeg >= -90 && passes.minElevationDeg <= 90)) std::abort();
  }
  cli::TrackQuery track;
  if (!cli::parseTrackQuery(q, track)) {
    if (!(track.stepS >= 0.1) || track.toUnix < track.fromUnix) std::abort();
    if ((track.toUnix - track.fromUnix) / track.stepS + 1 > static_cast<double>(cli::kMaxTrackPoints)) std::abort();
  }
  cli::ServeContext c;
  c.token = std::string(64, 'a');
  web::Request r;
  r.method = "POST";
  r.path = "/api/v1/follow";
  const std::size_t third = text.size() / 3;
  r.origin = text.substr(0, third);
  r.host = text.substr(third, third);
  r.authorization = text.substr(2 * third);
  const int refusal = cli::refusalOfChange(c, r);
  if (refusal != 0 && refusal != 401 && refusal != 403) std::abort();
  return 0;
}
