// SPDX-License-Identifier: GPL-3.0-or-later
// A real HTTP server for a test: tests/support/http_fixture_server.py under
// Debian's Python, on 127.0.0.1 and a port the system chose, serving a
// folder; HTTPS with the certificate of tests/fixtures/tls (for 127.0.0.1,
// trusted through kTestCertificate) when asked. Ended (SIGTERM, then
// SIGKILL) when the object goes.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace test_support {

// The certificate the HTTPS fixture server shows: the one CA to trust.
extern const char* const kTestCertificate;

enum class Scheme { Http, Https };

struct HttpServer {
  // Throws when it does not start within 10 s.
  explicit HttpServer(const std::filesystem::path& folder, Scheme scheme = Scheme::Http);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::string url(const std::string& path) const;  // "http://127.0.0.1:PORT/" + path (https:// for HTTPS)
  std::string requests() const;                    // the request log so far

  std::filesystem::path folder;
  Scheme scheme = Scheme::Http;
  pid_t pid = -1;
  int port = 0;
};

}  // namespace test_support
