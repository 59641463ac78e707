// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "web/page.h"

namespace web {

struct ServerState {
  httplib::Server http;
  std::atomic<std::size_t> openStreams{0};
};

Server::Server() = default;
Server::~Server() = default;
Server::Server(Server&&) noexcept = default;
Server& Server::operator=(Server&&) noexcept = default;

std::string errorBody(const std::string& message, const std::string& parameter) {
  nlohmann::json j{{"error", message}};
  if (!parameter.empty()) j["parameter"] = parameter;
  return j.dump();
}

namespace {

Request requestOf(const httplib::Request& r) {
  Request q;
  q.method = r.method;
  q.path = r.path;
  for (const auto& [name, value] : r.params) q.query.emplace_back(name, value);
  q.body = r.body;
  q.authorization = r.get_header_value("Authorization");
  q.origin = r.get_header_value("Origin");
  q.host = r.get_header_value("Host");
  return q;
}

void answer(httplib::Response& res, const Response& a) {
  res.status = a.status;
  res.set_content(a.body, a.contentType.c_str());
  // The answers change every second and some carry the station: no cache, no
  // guessing of types, and no framing by another site.
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
}

void answerPageFile(const httplib::Request& req, httplib::Response& res) {
  const PageFile* f = findPageFile(req.path == "/" ? "/index.html" : req.path);
  if (!f) {
    answer(res, {404, "application/json", errorBody("no such page: " + req.path)});
    return;
  }
  res.status = 200;
  res.set_content(std::string(f->bytes, f->size), f->contentType);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
  // Everything the page needs comes from this program: no other origin.
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                 "connect-src 'self'; frame-ancestors 'none'");
}

// One event stream: a pool thread for as long as the client reads, counted
// against the limit so the other requests keep their workers.
void answerEventStream(ServerState& state, EventHub& hub, const ServerLimits& limits, httplib::Response& res) {
  if (state.openStreams.fetch_add(1) >= limits.maxStreams) {
    state.openStreams.fetch_sub(1);
    answer(res, {503, "application/json", errorBody("too many event streams open")});
    return;
  }
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  auto lastId = std::make_shared<std::uint64_t>(0);
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    // A new stream starts with the newest snapshot, not the history.
    if (!hub.recent.empty()) *lastId = hub.recent.back().id - 1;
  }
  const auto heartbeat = std::chrono::seconds(limits.streamHeartbeatS);
  res.set_chunked_content_provider(
      "text/event-stream",
      [&hub, lastId, heartbeat](std::size_t, httplib::DataSink& sink) {
        EventsSince got = eventsAfter(hub, *lastId, heartbeat);
        std::string text;
        for (const Event& e : got.events) {
          text += formatEvent(e);
          *lastId = e.id;
        }
        if (got.closed) {
          text += "event: bye\ndata: {}\n\n";
          sink.write(text.data(), text.size());
          sink.done();
          return true;
        }
        if (text.empty()) text = ": still here\n\n";
        return sink.write(text.data(), text.size());
      },
      [&state](bool) { state.openStreams.fetch_sub(1); });
}

}  // namespace

Server makeServer(Handler api, EventHub& hub, const ServerLimits& limits) {
  Server server;
  server.state = std::make_unique<ServerState>();
  ServerState& state = *server.state;
  httplib::Server& http = state.http;
  const std::size_t threads = limits.maxStreams + limits.workers;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_read_timeout(limits.readTimeoutS, 0);
  http.set_write_timeout(limits.writeTimeoutS, 0);
  http.set_keep_alive_timeout(limits.keepAliveTimeoutS);
  // A page or a script keeps its connection; a new one per five requests
  // (cpp-httplib's default) would meet the listening queue of five.
  http.set_keep_alive_max_count(10000);
  http.set_payload_max_length(limits.maxBodyBytes);
  // cpp-httplib writes the head and the body of an answer apart: without
  // TCP_NODELAY (which the accepted sockets take from the listening one)
  // every small answer waits for the client's delayed acknowledgement, 40 ms.
  http.set_socket_options([](int sock) {
    httplib::default_socket_options(sock);
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  // cpp-httplib's own refusals (413, 414, 400) get a JSON body too.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* why = res.status == 413   ? "request body larger than 64 KB"
                      : res.status == 414 ? "request line too long"
                      : res.status == 404 ? "no such path"
                                          : "bad request";
    res.set_content(errorBody(why), "application/json");
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(errorBody("internal error"), "application/json");
  });
  http.Get("/api/v1/events", [&state, &hub, limits](const httplib::Request&, httplib::Response& res) {
    answerEventStream(state, hub, limits, res);
  });
  const auto apiOrPage = [api](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/api/", 0) == 0)
      answer(res, api(requestOf(req)));
    else if (req.method == "GET")
      answerPageFile(req, res);
    else
      answer(res, {404, "application/json", errorBody("no such path: " + req.path)});
  };
  http.Get(".*", apiOrPage);
  http.Post(".*", apiOrPage);
  return server;
}

int bindServer(Server& server, const std::string& host, int port, std::string& why) {
  httplib::Server& http = server.state->http;
  const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
  if (bound < 0) why = "cannot listen on " + host + ":" + std::to_string(port);
  return bound;
}

bool serveUntilStopped(Server& server) { return server.state->http.listen_after_bind(); }

void stopServer(Server& server) { server.state->http.stop(); }

}  // namespace web
