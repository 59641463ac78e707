// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/hamlib_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace test_support {

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

pid_t spawn(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& out, const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::chdir(cwd.c_str());
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(pid_t pid, double seconds) {
  const double end = nowSeconds() + seconds;
  int status = 0;
  while (nowSeconds() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

void HamlibDaemon::start(const fs::path& dir, const std::string& logName) {
  log = dir / (logName.empty() ? program + ".log" : logName);
  std::vector<std::string> args{program, "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port), "-vvvvv"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid = spawn(args, dir, log, log);
  for (int i = 0; i < 1000 && !accepting(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void HamlibDaemon::stop() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

HamlibDaemon::~HamlibDaemon() { stop(); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> quotedAfter(const std::string& line, const std::string& marker) {
  std::vector<std::string> found;
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return found;
  for (std::size_t open = line.find('\'', at); open != std::string::npos; open = line.find('\'', open + 1)) {
    const std::size_t close = line.find('\'', open + 1);
    if (close == std::string::npos) break;
    found.push_back(line.substr(open + 1, close - open - 1));
    open = close;
  }
  return found;
}

std::vector<std::vector<std::string>> quotedIn(const fs::path& log, const std::string& marker) {
  std::vector<std::vector<std::string>> all;
  for (const std::string& line : linesOf(readFile(log)))
    if (line.find(marker) != std::string::npos) all.push_back(quotedAfter(line, marker));
  return all;
}

std::vector<std::pair<double, double>> positionsIn(const fs::path& log) {
  std::vector<std::pair<double, double>> found;
  for (const std::vector<std::string>& q : quotedIn(log, "rotctl(d): P '"))
    if (q.size() >= 2) found.emplace_back(std::stod(q[0]), std::stod(q[1]));
  return found;
}

std::vector<long long> frequenciesIn(const fs::path& log, char verb) {
  std::vector<long long> found;
  for (const std::vector<std::string>& q : quotedIn(log, std::string("rigctl(d): ") + verb + " 'currVFO'"))
    if (q.size() >= 2) found.push_back(std::stoll(q[1]));
  return found;
}

}  // namespace test_support
