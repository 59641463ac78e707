// SPDX-License-Identifier: GPL-3.0-or-later
// Hooks and the voice as children of the program: posix_spawn, never a
// shell, never a blocking wait.
#include "platform/child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes a backslash escapes only these, as in sh.
bool escapedInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

bool isExecutableFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::vector<std::string> environmentWith(const Environment& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : extra)
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
        replaced = true;
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

void closeOutput(Child& c) {
  if (c.outputFd >= 0) ::close(c.outputFd);
  c.outputFd = -1;
}

}  // namespace

SplitCommand splitWords(std::string_view line) {
  SplitCommand r;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (isBlank(c)) {
      if (inWord) r.words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i < line.size() && line[i] != '\n') word += line[i];
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) return {{}, "a single quote is not closed"};
      word.append(line.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return {{}, "a double quote is not closed"};
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size() && escapedInDoubleQuotes(line[i + 1])) ++i;
        word += line[i];
      }
    } else {
      word += c;
    }
  }
  if (inWord) r.words.push_back(word);
  if (r.words.empty()) r.problem = "no program is named";
  return r;
}

std::optional<fs::path> findUserProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? std::optional<fs::path>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view rest(path != nullptr ? path : "");
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const fs::path folder{std::string(rest.substr(0, colon))};
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.is_absolute() && isExecutableFile(folder / name)) return folder / name;
  }
  return std::nullopt;
}

bool startChild(Child& c, const fs::path& program, const std::vector<std::string>& words, const Environment& extra,
                bool capture) {
  std::cout.flush();
  std::fflush(nullptr);  // what we wrote stays before what the child writes
  int pipeFds[2] = {-1, -1};
  if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  }
  std::vector<std::string> argvText = words, envText = environmentWith(extra);
  std::vector<char*> argv = pointersTo(argvText), envp = pointersTo(envText);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (capture) ::close(pipeFds[1]);
  if (spawned != 0) {
    if (capture) ::close(pipeFds[0]);
    return false;
  }
  if (capture) ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  c = Child{};
  c.pid = pid;
  c.outputFd = capture ? pipeFds[0] : -1;
  c.running = true;
  return true;
}

std::vector<std::string> takeChildOutput(Child& c) {
  std::vector<std::string> lines;
  char buf[4096];
  while (c.outputFd >= 0) {
    const ssize_t n = ::read(c.outputFd, buf, sizeof buf);
    if (n > 0) {
      c.partial.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) closeOutput(c);  // every writer has closed it
    break;
  }
  for (std::size_t end; (end = c.partial.find('\n')) != std::string::npos;) {
    lines.push_back(c.partial.substr(0, end));
    c.partial.erase(0, end + 1);
  }
  if (c.outputFd < 0 && !c.partial.empty()) {
    lines.push_back(c.partial);
    c.partial.clear();
  }
  return lines;
}

bool childEnded(Child& c) {
  if (!c.running) return true;
  int status = 0;
  const pid_t got = ::waitpid(c.pid, &status, WNOHANG);
  if (got == 0 || (got < 0 && errno == EINTR)) return false;
  c.running = false;
  c.status = got < 0 ? 1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void letChildGo(Child& c) {
  closeOutput(c);
  c.running = false;
}

}  // namespace platform
