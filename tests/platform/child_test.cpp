// SPDX-License-Identifier: GPL-3.0-or-later
// Hooks and the voice: the words of a command line as a shell splits them,
// with nothing expanded, and real children started without a shell.
#include "platform/child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/speech.h"
#include "support/temp_folder.h"

namespace {

using platform::splitWords;
using Words = std::vector<std::string>;

// A row passes when the words match and problem is empty, since an empty problem is how splitWords
// reports success. Quoted pieces that touch join into one word: 'it' then "'" then 's' gives it's.
// An empty pair of quotes still makes a word, so x '' yields two.
TEST(SplitWords, AsAShellSplitsThemWithoutExpansion) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"notify", {"notify"}},
      {"  notify   -u  critical ", {"notify", "-u", "critical"}},
      {"say 'ISS rises' now", {"say", "ISS rises", "now"}},
      {"say \"two  words\"", {"say", "two  words"}},
      {"a\\ b c", {"a b", "c"}},
      {"x \"q\\\"uote\" \"back\\\\slash\" \"\\n stays\"", {"x", "q\"uote", "back\\slash", "\\n stays"}},
      {"x 'it'\"'\"'s'", {"x", "it's"}},
      {"x ''", {"x", ""}},
      {"x; rm -rf /", {"x;", "rm", "-rf", "/"}},
      {"x $(touch pwned) `id` $HOME ~ *.txt a|b a&&b >out",
       {"x", "$(touch", "pwned)", "`id`", "$HOME", "~", "*.txt", "a|b", "a&&b", ">out"}},
      {"x \"$(touch pwned)\"", {"x", "$(touch pwned)"}},
  };
  // The line itself is printed with a failed check, which tells the rows apart.
  for (const auto& c : cases) {
    const platform::SplitCommand s = splitWords(c.line);
    EXPECT_EQ(s.words, c.words) << c.line;
    EXPECT_EQ(s.problem, "") << c.line;
  }
}

// A refusal comes back with no words at all, even where say was already complete before the open
// quote. In the third row the backslash escapes the last quote, so the string is still open at the
// end of the line.
TEST(SplitWords, RefusesUnclosedQuotesAndEmptyLines) {
  const struct {
    const char* line;
    const char* problem;
  } cases[] = {{"say 'open", "a single quote is not closed"},
               {"say \"open", "a double quote is not closed"},
               {"say \"open\\\"", "a double quote is not closed"},
               {"", "no program is named"},
               {"   ", "no program is named"}};
  for (const auto& c : cases) {
    const platform::SplitCommand s = splitWords(c.line);
    EXPECT_TRUE(s.words.empty()) << c.line;
    EXPECT_EQ(s.problem, c.problem) << c.line;
  }
}

TEST(UserProgram, PathsAndThePathVariable) {
  const std::optional<std::filesystem::path> sh = platform::findUserProgram("sh");
  ASSERT_TRUE(sh);
  EXPECT_TRUE(sh->is_absolute());
  // The name found on PATH is kept even on systems where sh is a link to another shell.
  EXPECT_EQ(sh->filename(), "sh");
  EXPECT_EQ(platform::findUserProgram("/bin/true"), std::filesystem::path("/bin/true"));
  EXPECT_FALSE(platform::findUserProgram("no-such-program-here"));
  EXPECT_FALSE(platform::findUserProgram("/etc/passwd"));  // not executable
  // Folders usually carry execute bits too, so a test of those bits alone would accept this path.
  EXPECT_FALSE(platform::findUserProgram("/usr/bin"));     // not a file
  EXPECT_FALSE(platform::findUserProgram(""));
}

// Looks at the child until it ends (at most 20 s), gathering its lines.
std::vector<std::string> untilEnded(platform::Child& c) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    for (std::string& l : platform::takeChildOutput(c)) lines.push_back(l);
    // The process can be gone while its last text still waits in the pipe, so both conditions must
    // hold before the loop stops.
    if (platform::childEnded(c) && c.outputFd < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Picks up lines that arrived after the last take above, also when the loop ran out of rounds
  // with the child still alive.
  for (std::string& l : platform::takeChildOutput(c)) lines.push_back(l);
  return lines;
}

TEST(Child, ItsEnvironmentOutputAndStatus) {
  platform::Child c;
  // The shell expands the variable inside double quotes and does not parse the result again, so
  // $(id) must come out as plain text. The printf leaves its text without a line end, and it still
  // has to arrive as a line.
  ASSERT_TRUE(platform::startChild(c, "/bin/sh", {"sh", "-c", "echo \"$VELLOR_SAT\"; printf 'no end'; exit 3"},
                                   {{"VELLOR_SAT", "ISS; $(id)"}}, true));
  EXPECT_EQ(untilEnded(c), (std::vector<std::string>{"ISS; $(id)", "no end"}));
  EXPECT_FALSE(c.running);
  EXPECT_EQ(c.status, 3);
}

TEST(Child, IsNeverWaitedFor) {
  platform::Child c;
  // The child outlives the checks by far: a call that waited for its end or its output would hold
  // this test for 30 seconds.
  ASSERT_TRUE(platform::startChild(c, "/bin/sleep", {"sleep", "30"}, {}, true));
  EXPECT_FALSE(platform::childEnded(c));
  EXPECT_TRUE(platform::takeChildOutput(c).empty());
  ::kill(c.pid, SIGKILL);
  // The signal ends the child a little later, so the status is read after polling for the end.
  untilEnded(c);
  // Death by a signal is given as 128 plus its number, as shells do: 128 + 9 = 137 for SIGKILL.
  EXPECT_EQ(c.status, 128 + SIGKILL);
}

// The "--" ends the options, so a text that begins with a dash is spoken and not taken for one. An
// empty second or third value drops -v or -w together with its argument.
TEST(Speech, TheWordsOfEspeak) {
  EXPECT_EQ(platform::speechWords({"-ISS rises now", "", ""}), (Words{"espeak-ng", "--", "-ISS rises now"}));
  EXPECT_EQ(platform::speechWords({"ISS", "en-gb", "/tmp/a.wav"}),
            (Words{"espeak-ng", "-v", "en-gb", "-w", "/tmp/a.wav", "--", "ISS"}));
}

}  // namespace
