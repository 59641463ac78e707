// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/http_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/temp_folder.h"

namespace test_support {

namespace {

const char* const kScript = TEST_SUPPORT_DIR "/http_fixture_server.py";
const char* const kTestKey = TEST_SUPPORT_DIR "/../fixtures/tls/key.pem";

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

const char* const kTestCertificate = TEST_SUPPORT_DIR "/../fixtures/tls/cert.pem";

HttpServer::HttpServer(const std::filesystem::path& f, Scheme s) : folder(f), scheme(s) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    if (scheme == Scheme::Https)
      ::execl("/usr/bin/python3", "python3", kScript, folder.c_str(), kTestCertificate, kTestKey,
              static_cast<char*>(nullptr));
    else
      ::execl("/usr/bin/python3", "python3", kScript, folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[64];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  port = std::atoi(line.c_str());
  if (port <= 0) {
    stop(pid);
    throw std::runtime_error("the fixture HTTP server did not start");
  }
}

HttpServer::~HttpServer() { stop(pid); }

std::string HttpServer::url(const std::string& path) const {
  return (scheme == Scheme::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port) + "/" + path;
}

std::string HttpServer::requests() const { return readFile(folder / "requests.log"); }

}  // namespace test_support
