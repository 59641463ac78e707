// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in command interpreter. No shell is ever involved: a copy is
// done here, and a program is started directly with its arguments as given,
// so no text from a file or an argument can change what runs.
#include "platform/command.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "platform/error.h"
#include "platform/files.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Beside the running program first, then each directory of PATH in turn.
// Empty and relative PATH entries ("" and "." name the current directory)
// are passed over: the working directory holds the user's data files, and
// a file placed among them must never be what runs.
std::optional<fs::path> findProgram(const fs::path& selfDir, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  if (!selfDir.empty() && isExecutableFile(selfDir / name)) return selfDir / name;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    fs::path folder{std::string(dir)};
    if (!folder.is_absolute()) continue;
    fs::path candidate = folder / name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as a Linux shell reports it
  return 1;
}

}  // namespace

int copyDosFile(const fs::path& dir, const std::string& from, const std::string& to) {
  auto source = findDosName(dir, from);
  if (!source) return 1;
  auto in = openTextReader(*source);  // only its pieces are used: the copy is binary
  if (!in) return 1;
  try {
    // The copy replaces the destination whole, so a failed copy leaves the
    // old destination as it was.
    ReplacingWriter w = beginReplace(dosPath(dir, to), false);
    for (;;) {
      if (in->pos >= in->buffer.size() && !readNextPiece(*in)) break;
      std::string_view piece(reinterpret_cast<const char*>(in->buffer.data()) + in->pos, in->buffer.size() - in->pos);
      in->pos = in->buffer.size();
      if (writeBytes(w, piece) != piece.size()) {
        abandonReplace(w);
        return 1;
      }
    }
    if (in->readFailed || !commitReplace(w)) {
      abandonReplace(w);
      return 1;
    }
    return 0;
  } catch (const DosError&) {
    return 1;
  }
}

// Mend: on DOS the program ran through the interpreter COMSPEC named; here it is started directly,
// found beside bulsel or on absolute PATH entries, never through a shell (docs/fidelity.md, Command
// interpreter).
CommandResult runProgram(const fs::path& selfDir, const std::string& name, const std::vector<std::string>& args) {
  std::cout.flush();
  std::fflush(nullptr);  // the child's output must follow ours, not overtake it
  auto program = findProgram(selfDir, name);
  pid_t pid = 0;
  if (program) {
    std::vector<std::string> argvText{name};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ) == 0)
      return CommandResult{waitForExit(pid), true};
  }
  std::cout << "Bad command or file name\n";
  std::cout.flush();
  return CommandResult{1, false};
}

CapturedRun runProgramIn(const fs::path& selfDir, const std::string& name, const std::vector<std::string>& args,
                         const fs::path& dir) {
  CapturedRun run;
  run.result = {1, false};
  auto program = findProgram(selfDir, name);
  int pipeFds[2];
  if (!program || ::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  std::vector<std::string> argvText{name};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());  // glibc 2.29 and later
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return run;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n > 0) {
      run.output.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  run.result = {waitForExit(pid), true};
  return run;
}

fs::path selfDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

}  // namespace platform
