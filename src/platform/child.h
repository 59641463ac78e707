// SPDX-License-Identifier: GPL-3.0-or-later
// Programs started on behalf of the user while the program goes on: the
// alert hooks and the voice. Never through a shell: a command line is split
// into words as a shell would split it (blanks, quotes, backslashes) with no
// expansion of any kind, and the words are the program's arguments as they
// stand. A child is never waited for; it is looked at without blocking.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The words of a command line: blanks separate words; 'single quotes' keep
// everything; "double quotes" keep everything but \" \\ \$ \` (a backslash
// there only escapes those); a backslash outside quotes keeps the next
// character. $, `, ;, |, &, <, >, *, ~ are ordinary characters. `problem` is
// set (and `words` empty) for an unclosed quote or a line without a word.
struct SplitCommand {
  std::vector<std::string> words;
  std::string problem;
};
SplitCommand splitWords(std::string_view line);

// A program named by the user: a name with a '/' is that file (relative to
// the working folder); any other name is looked for in the absolute entries
// of PATH. Only an executable regular file is answered.
std::optional<std::filesystem::path> findUserProgram(const std::string& name);

// Name=value pairs added to the program's own environment (a name given
// here replaces the one inherited).
using Environment = std::vector<std::pair<std::string, std::string>>;

struct Child {
  pid_t pid = -1;
  int outputFd = -1;     // the read end of its standard output and error, when captured
  std::string partial;   // captured output not yet ended by a line end
  bool running = false;  // started and not yet seen ending
  int status = 0;        // exit status once ended; 128 + the signal that ended it
};

// Starts `program` with argv `words` (words[0] its name), standard input
// /dev/null; its output goes where ours goes, or into a pipe read by
// takeChildOutput when `capture`. False when it could not be started.
bool startChild(Child& c, const std::filesystem::path& program, const std::vector<std::string>& words,
                const Environment& extra, bool capture);

// Without waiting: the complete lines it has written since the last call
// (all of them, the last one too, once it has ended) and whether it has
// ended (then `status` holds how).
std::vector<std::string> takeChildOutput(Child& c);
bool childEnded(Child& c);

// Stops reading its output and forgets it; a child still running goes on.
void letChildGo(Child& c);

}  // namespace platform
