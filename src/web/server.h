// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP server of `vellor serve`: the only code that knows cpp-httplib.
// It parses and serves; what it serves comes from a handler of the
// command-line modes (the JSON API), the page's files built into the
// program, and the event hub (server-sent events).
//
// Load and safety: every connection has read and write time limits, a body
// over the limit is refused (413), a request line or header over 8 KB too
// (414, 431: cpp-httplib's own limits), and the event streams are counted
// so that they never take the workers the other requests need: the pool
// has a thread for every stream it admits plus `workers` more.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/event_hub.h"

namespace web {

struct Request {
  std::string method;                                      // "GET", "POST"
  std::string path;                                        // "/api/v1/now", no query
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in the order given
  std::string body;
  std::string authorization;  // the Authorization header, empty when absent
  std::string origin;         // the Origin header, empty when absent
  std::string host;           // the Host header
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

using Handler = std::function<Response(const Request&)>;

struct ServerLimits {
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxStreams = 256;  // event streams open at once; one more gets 503
  std::size_t workers = 48;      // threads for every other request
  int readTimeoutS = 5;          // a client that sends nothing for this long is dropped
  int writeTimeoutS = 5;         // ... or that takes nothing for this long
  int keepAliveTimeoutS = 5;
  int streamHeartbeatS = 15;  // a comment line on a quiet stream, so proxies keep it
};

struct ServerState;  // cpp-httplib's server and the stream count

struct Server {
  Server();
  ~Server();
  Server(Server&&) noexcept;
  Server& operator=(Server&&) noexcept;
  std::unique_ptr<ServerState> state;
};

// A server that answers /api/... through `api`, /api/v1/events from `hub`,
// and everything else from the page's files (404 for a name it does not hold).
Server makeServer(Handler api, EventHub& hub, const ServerLimits& limits);

// Binds to `host`:`port` (port 0: a free one). The port bound, or -1 with
// `why` set.
int bindServer(Server& server, const std::string& host, int port, std::string& why);

// Answers requests until stopServer (from another thread or a signal's
// watcher). False when the listening socket failed.
bool serveUntilStopped(Server& server);
void stopServer(Server& server);

// The body of an error answer: {"error": message} and, when given, "parameter".
std::string errorBody(const std::string& message, const std::string& parameter = "");

}  // namespace web
