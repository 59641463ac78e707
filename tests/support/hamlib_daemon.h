// SPDX-License-Identifier: GPL-3.0-or-later
// hamlib's real daemons for a test: the dummy rotator and radio of
// libhamlib-utils (rotctld -m 1, rigctld -m 1) on 127.0.0.1 and a free
// port, with their verbose (-vvvvv) logs, and what the logs say was
// received. Also a child process with its output in files and its exit
// awaited, as the tests that run vellor beside the daemons start it.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

double nowSeconds();       // of the steady clock
int freePort();            // a TCP port of 127.0.0.1 that was free a moment ago
bool accepting(int port);  // something on 127.0.0.1 takes a connect there

// A child in `cwd` with standard input from /dev/null, standard output
// and errors into the files (truncated), found on PATH.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd, const std::filesystem::path& out,
            const std::filesystem::path& err);
// The exit status within `seconds` (128 + the signal that ended it), or
// -1 after killing it.
int waitFor(pid_t pid, double seconds);

// A daemon of libhamlib-utils with the dummy model, ready when it accepts a
// connect (at most 20 s: a loaded machine starts it late); killed when it
// goes.
struct HamlibDaemon {
  explicit HamlibDaemon(std::string name, std::vector<std::string> options = {})
      : program(std::move(name)), extra(std::move(options)) {}
  std::string program;             // "rotctld" or "rigctld"
  std::vector<std::string> extra;  // more options: "-C", "max_el=180"
  int port = freePort();
  std::filesystem::path log;
  pid_t pid = -1;
  // Its log is `logName` in `dir` (empty: PROGRAM.log), its folder `dir`.
  void start(const std::filesystem::path& dir, const std::string& logName = {});
  void stop();  // SIGKILL; start may follow, on the same port
  ~HamlibDaemon();
};

std::vector<std::string> linesOf(const std::string& text);
// The values in single quotes after `marker` on a line of a log:
// "rotctl(d): P '290.8' '0.0' '' ''" gives 290.8, 0.0 and two empty ones;
// none where the line does not hold it.
std::vector<std::string> quotedAfter(const std::string& line, const std::string& marker);
// Those of every line of the log that holds `marker`, in order.
std::vector<std::vector<std::string>> quotedIn(const std::filesystem::path& log, const std::string& marker);
// The positions the rotator daemon was asked for (azimuth, elevation).
std::vector<std::pair<double, double>> positionsIn(const std::filesystem::path& log);
// The frequencies the radio daemon was given with `verb` (F or I), Hz:
// "rigctl(d): F 'currVFO' '145803359' '' ''".
std::vector<long long> frequenciesIn(const std::filesystem::path& log, char verb);

}  // namespace test_support
