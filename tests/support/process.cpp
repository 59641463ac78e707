// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace test_support {

ProcessResult runProcess(const std::filesystem::path& exe, const std::filesystem::path& cwd,
                         const ProcessOptions& opt) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int out = opt.standardOutput ? ::open(opt.standardOutput->c_str(), O_WRONLY) : pipeFds[1];
    ::dup2(out, 1);
    if (opt.mergeStderr) ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : opt.env) ::setenv(k.c_str(), v.c_str(), 1);
    if (opt.fileSizeLimit) {
      ::signal(SIGXFSZ, opt.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
      struct rlimit lim {
        *opt.fileSizeLimit, *opt.fileSizeLimit
      };
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (opt.memoryLimit) {
      struct rlimit lim {
        *opt.memoryLimit, *opt.memoryLimit
      };
      ::setrlimit(RLIMIT_AS, &lim);
    }
    std::vector<std::string> argvText{exe.filename().string()};
    argvText.insert(argvText.end(), opt.args.begin(), opt.args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // Output is read until the program ends or its time is up; a program
  // that hangs is killed, so no test waits for ever.
  const auto deadline = std::chrono::steady_clock::now() + opt.timeout;
  ProcessResult r;
  char buf[4096];
  bool open = true;
  int status = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (open) {
      struct pollfd p {
        pipeFds[0], POLLIN, 0
      };
      int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
      if (ready > 0) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n > 0) {
          r.out.append(buf, static_cast<std::size_t>(n));
          continue;
        }
        if (n == 0 || errno != EINTR) open = false;
      }
    } else {
      ::usleep(5000);
    }
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid && !open) break;
    if (done == pid) {  // ended: whatever is left in the pipe is read without waiting
      ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
      for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
      break;
    }
  }
  ::close(pipeFds[0]);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace test_support
