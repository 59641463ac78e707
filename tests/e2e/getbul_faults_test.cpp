// SPDX-License-Identifier: GPL-3.0-or-later
// getbul where things go wrong, as a user starts it, against a real HTTP
// server on 127.0.0.1: the cache on a real full disk (a 64 KiB tmpfs) and
// under a file size limit, a damaged cache entry, two runs at once, the
// temporaries of killed runs, a source list over its limit, schemes in any
// case, credentials in a URL (kept nowhere, shown nowhere), a source that
// has moved for good, and a failure nothing expected.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "elements/readers.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::HttpServer;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::TempFolder;

const std::string kIss1 = "1 25544U 98067A   26354.51782528  .00016717  00000-0  30571-3 0  9999";
const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579490001";

// `count` three-line sets named NAME 1, NAME 2, ..., each its own
// catalogue number from `first` on: about 160 bytes a set.
std::string sets(const std::string& name, int count, long first = 10001) {
  elements::ElementSet s = elements::readElementSets("ISS\n" + kIss1 + "\n" + kIss2 + "\n").sets.at(0);
  std::string text;
  for (int i = 1; i <= count; ++i) {
    s.catalogueNumber = first + i - 1;
    auto lines = elements::formatTleLines(s);
    text += name + " " + std::to_string(i) + "\n" + lines[0] + "\n" + lines[1] + "\n";
  }
  return text;
}

ProcessResult getbul(const fs::path& dir, std::vector<std::string> args, ProcessOptions o = {}) {
  o.args = std::move(args);
  o.mergeStderr = true;
  o.env["PATH"] = fs::path(BULSEL_PATH).parent_path().string() + ":/usr/bin:/bin";
  return test_support::runProcess(GETBUL_PATH, dir, o);
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The pair of the one source in the cache: metadata, then body.
std::pair<std::string, std::string> keptPair(const fs::path& cache) {
  std::string meta, body;
  for (const auto& e : fs::directory_iterator(cache)) {
    if (e.path().extension() == ".meta") meta = test_support::readFile(e.path());
    if (e.path().extension() == ".txt") body = test_support::readFile(e.path());
  }
  return {meta, body};
}

void setModificationTime(const fs::path& p, std::time_t t) {
  struct utimbuf times {
    t, t
  };
  ::utime(p.c_str(), &times);
}

bool isTemporary(const std::string& name) { return name[0] == '.' || name.find(".new") != std::string::npos; }

// A full disk under the cache: the new answer is used but not kept, said in
// one line; the previous pair stays as it was, and no temporary is left.
// A body that fits the write buffer (10 KB: its failure shows only when it
// is flushed and closed) and one larger than the disk (100 KB).
TEST(GetbulFaults, TheCacheOnAFullDisk) {
  for (int count : {60, 600}) {
    SCOPED_TRACE(count);
    TempFolder served, data;
    served.write("a.tle", sets("FIRST", 2));
    setModificationTime(served.path / "a.tle", 1700000000);
    HttpServer server(served.path);
    test_support::SmallDisk disk(data.path / "getbul-cache", 64 * 1024);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    ASSERT_EQ(getbul(data.path, {"--no-select", server.url("a.tle")}).status, 0);
    auto before = keptPair(data.path / "getbul-cache");
    ASSERT_NE(before.first.find("last-modified 1700000000"), std::string::npos) << before.first;

    disk.fill();
    served.write("a.tle", sets("SECOND", count));
    setModificationTime(served.path / "a.tle", 1700090000);
    ProcessResult r = getbul(data.path, {"--no-select", "--force", server.url("a.tle")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(countOf(r.out, "not kept"), 1) << r.out;
    EXPECT_NE(r.out.find(server.url("a.tle") + ": the answer was not kept in getbul-cache: No space left on device\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(data.read("NASADATA.ORB").find("SECOND " + std::to_string(count) + "\r\n"), std::string::npos);
    EXPECT_EQ(keptPair(data.path / "getbul-cache"), before);
    for (const std::string& name : namesIn(data.path / "getbul-cache")) EXPECT_FALSE(isTemporary(name)) << name;
  }
}

// A file size limit (ulimit -f) is a failed write like any other: getbul is
// not killed by SIGXFSZ; the cache keeps its previous pair and the bulletin
// its old self, no temporary is left, status 1.
TEST(GetbulFaults, AFileSizeLimitIsAFailedWrite) {
  TempFolder served, data;
  served.write("a.tle", sets("FIRST", 2));
  HttpServer server(served.path);
  ProcessOptions limited;
  limited.fileSizeLimit = 16 * 1024;
  limited.fileSizeSignalIgnored = false;  // getbul has to see to it itself
  ASSERT_EQ(getbul(data.path, {"--no-select", server.url("a.tle")}, limited).status, 0);
  auto before = keptPair(data.path / "getbul-cache");
  std::string bulletin = data.read("NASADATA.ORB");

  served.write("a.tle", sets("SECOND", 300));  // about 48 KB
  ProcessResult r = getbul(data.path, {"--no-select", "--force", server.url("a.tle")}, limited);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(server.url("a.tle") + ": the answer was not kept in getbul-cache: File too large\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("getbul: NASADATA.ORB could not be written in full; the old one is kept\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(keptPair(data.path / "getbul-cache"), before);
  EXPECT_EQ(data.read("NASADATA.ORB"), bulletin);
  for (const fs::path& dir : {data.path, data.path / "getbul-cache"})
    for (const std::string& name : namesIn(dir)) EXPECT_FALSE(isTemporary(name)) << name;
}

// A damaged entry never stops getbul (not even with --force): it is said
// once, fetched again unconditionally and kept anew; the next run uses it.
TEST(GetbulFaults, ADamagedCacheEntryIsFetchedAgain) {
  struct Case {
    const char* what;
    std::string metaTail;  // after the source line; "-" removes the body instead
    std::string why;
  };
  for (const Case& c : std::vector<Case>{
           {"last-modified not a number", "last-modified x\n", "(last-modified x is not a time)"},
           {"last-modified out of range", "last-modified 99999999999999999999\n",
            "(last-modified 99999999999999999999 is not a time)"},
           {"a line of garbage", "\x01\x02\n", "(a line without a value)"},
           {"the body gone", "-", ".txt is missing)"},
       }) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (force ? ", --force" : ""));
      TempFolder served, data;
      served.write("a.tle", sets("SAT", 3));
      HttpServer server(served.path);
      std::string url = server.url("a.tle");
      ASSERT_EQ(getbul(data.path, {"--no-select", url}).status, 0);
      for (const auto& e : fs::directory_iterator(data.path / "getbul-cache")) {
        if (c.metaTail == "-" && e.path().extension() == ".txt") fs::remove(e.path());
        if (c.metaTail != "-" && e.path().extension() == ".meta")
          std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "source " << url << "\n" << c.metaTail;
      }

      std::vector<std::string> args{"--no-select", url};
      if (force) args.insert(args.begin(), "--force");
      ProcessResult r = getbul(data.path, args);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(countOf(r.out, "damaged"), 1) << r.out;
      EXPECT_NE(r.out.find(url + ": the answer kept in getbul-cache was damaged ("), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.why + "; it is fetched again\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(url + ": 3 sets (three-line)"), std::string::npos) << r.out;
      std::string log = server.requests();
      EXPECT_EQ(countOf(log, "\n"), 2) << log;
      EXPECT_EQ(log.substr(log.rfind('\t', log.size() - 2)), "\t-\n") << log;  // no If-Modified-Since

      ProcessResult next = getbul(data.path, {"--no-select", url});
      EXPECT_EQ(next.status, 0) << next.out;
      EXPECT_NE(next.out.find("not fetched again within 2 hours: 3 sets"), std::string::npos) << next.out;
      EXPECT_EQ(countOf(next.out, "damaged"), 0) << next.out;
    }
  }
}

// Two (here three) getbul runs at once, each fetching one of two answers
// of 2 MB: the kept pair is always one answer's body beside the same
// answer's Last-Modified, and no run leaves a temporary.
TEST(GetbulFaults, RunsAtOnceKeepAWholePair) {
  TempFolder served, data;
  served.write("big.0", sets("ZERO", 13000));
  served.write("big.1", sets("ONE", 13000));
  setModificationTime(served.path / "big.0", 1700000000);
  setModificationTime(served.path / "big.1", 1700050000);
  HttpServer server(served.path);
  std::string run = test_support::shellQuote(GETBUL_PATH) + " --no-select --force " +
                    test_support::shellQuote(server.url("alt/big")) + " >>runs.log 2>&1";
  ProcessOptions o;
  o.args = {"-c", run + " & " + run + " & " + run + " & wait"};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(test_support::runProcess("/bin/sh", data.path, o).status, 0);
    auto [meta, body] = keptPair(data.path / "getbul-cache");
    bool zero = body.rfind("ZERO 1\n", 0) == 0;
    EXPECT_TRUE(zero || body.rfind("ONE 1\n", 0) == 0) << body.substr(0, 40);
    EXPECT_EQ(body, served.read(zero ? "big.0" : "big.1"));
    EXPECT_NE(meta.find(zero ? "last-modified 1700000000\n" : "last-modified 1700050000\n"), std::string::npos)
        << meta << (zero ? "beside ZERO" : "beside ONE");
    for (const std::string& name : namesIn(data.path / "getbul-cache")) EXPECT_FALSE(isTemporary(name)) << name;
  }
  std::string log = data.read("runs.log");
  EXPECT_EQ(countOf(log, "not kept"), 0) << log;
  EXPECT_EQ(countOf(log, "13000 satellites in NASADATA.ORB"), 36) << log;
}

// What a killed run leaves, in the data folder and in the cache, goes at
// the next start; a live writer's temporary stays.
TEST(GetbulFaults, TheTemporariesOfKilledRunsGo) {
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  TempFolder data;
  data.write("mine.tle", sets("SAT", 1));
  fs::create_directories(data.path / "getbul-cache");
  std::string d = std::to_string(dead), live = std::to_string(::getpid());
  for (const std::string& name :
       {".NASADATA.ORB." + d + ".a1B2c3", ".NASADATA.ORB." + live + ".a1B2c3",
        "getbul-cache/.0123456789abcdef.txt." + d + ".x9Y8z7", "getbul-cache/.0123456789abcdef.meta." + d + ".x9Y8z7"})
    data.write(name, std::string(5000, 'x'));
  ProcessResult r = getbul(data.path, {"--no-select", "mine.tle"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(namesIn(data.path), (std::vector<std::string>{".NASADATA.ORB." + live + ".a1B2c3", "NASADATA.ORB",
                                                          "getbul-cache", "mine.tle"}));
  EXPECT_TRUE(fs::is_empty(data.path / "getbul-cache"));
}

// getbul.sources is used whole or not at all: over 1 MiB it is refused
// (a line across the cut would name a host the list does not), at 1 MiB
// exactly it is read to its last line.
TEST(GetbulFaults, TheSourceListIsReadWholeOrNotAtAll) {
  TempFolder served;
  served.write("a.tle", sets("FAR", 1));
  HttpServer server(served.path);
  const std::size_t limit = std::size_t{1} << 20;
  for (std::size_t size : {limit + 1, limit + 40, limit}) {
    SCOPED_TRACE(size);
    TempFolder data;
    data.write("mine.tle", sets("NEAR", 1, 20001));
    data.write("NASADATA.ORB", "old\r\n");
    std::string last = server.url("a.tle");
    std::string head = "mine.tle\n";
    std::string padding(size - head.size() - last.size() - 1, '#');
    data.write("getbul.sources", head + padding + "\n" + last);
    ProcessResult r = getbul(data.path, {"--no-select"});
    if (size > limit) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "getbul: getbul.sources is larger than 1 MiB\n");
      EXPECT_EQ(data.read("NASADATA.ORB"), "old\r\n");
      EXPECT_EQ(server.requests(), "");
    } else {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("mine.tle 1, a.tle 1;"), std::string::npos) << r.out;
    }
  }
}

TEST(GetbulFaults, SchemesInAnyCase) {
  TempFolder served, data;
  served.write("a.tle", sets("FAR", 1));
  data.write("mine.tle", sets("NEAR", 1, 20001));
  HttpServer server(served.path);
  std::string url = server.url("a.tle");
  ProcessResult r =
      getbul(data.path, {"--no-select", "HTTP" + url.substr(4), "File://" + (data.path / "mine.tle").string()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("getbul: a.tle 1, mine.tle 1;"), std::string::npos) << r.out;
  EXPECT_EQ(countOf(data.read("NASADATA.ORB"), "\r\n"), 2 + 2 * 3);
}

// A user name and password in a URL are sent, never kept: not in the
// cache's file names, not in its files, which only the user may read.
TEST(GetbulFaults, CredentialsStayOutOfTheCache) {
  TempFolder served, data;
  served.write("a.tle", sets("SAT", 1));
  HttpServer server(served.path);
  std::string url = "http://radio:s3cret@127.0.0.1:" + std::to_string(server.port) + "/a.tle";
  ProcessResult r = getbul(data.path, {"--no-select", url});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(namesIn(data.path / "getbul-cache").size(), 2u);
  for (const auto& e : fs::directory_iterator(data.path / "getbul-cache")) {
    std::string bytes = test_support::readFile(e.path());
    for (std::string secret : {"radio", "s3cret"}) {
      EXPECT_EQ(e.path().filename().string().find(secret), std::string::npos);
      EXPECT_EQ(bytes.find(secret), std::string::npos) << e.path() << ": " << bytes.substr(0, 200);
    }
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_NE(getbul(data.path, {"--no-select", url}).out.find("not fetched again within 2 hours"), std::string::npos);
}

// A password in a source URL, and a key or token in its query, are sent
// but never shown: not in the progress lines of a terminal, the source's
// lines, the moved-to line, nor the summary. getbul
// runs in a terminal (script(1) of util-linux, which copies all it writes,
// progress lines too), with its sources on the command line and in
// getbul.sources.
TEST(GetbulFaults, ASecretInASourceUrlIsNeverShown) {
  TempFolder served, data;
  served.write("a.tle", sets("SAT", 1));
  HttpServer server(served.path);
  const std::string host = "http://radio:s3cret@127.0.0.1:" + std::to_string(server.port);
  const std::vector<std::string> sources = {
      host + "/moved/301/a.tle?apikey=k3y",    // read, moved: its new place has the secrets too
      host,                                    // no path: the label is the host
      host + "/status/404?GROUP=x&token=t0k",  // failed
  };
  data.write("getbul.sources", host + "/moved/308/a.tle?key=k3y\n");
  std::string command = test_support::shellQuote(GETBUL_PATH) + " --no-select";
  for (const std::string& s : sources) command += " " + test_support::shellQuote(s);
  command += "; " + test_support::shellQuote(GETBUL_PATH) + " --no-select --force";
  ProcessOptions o;
  o.args = {"-q", "-e", "-c", command, "/dev/null"};
  ASSERT_TRUE(fs::exists("/usr/bin/script")) << "script(1) of util-linux";
  ProcessResult r = test_support::runProcess("/usr/bin/script", data.path, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("a.tle: connecting"), std::string::npos) << "no progress lines: not a terminal?\n" << r.out;
  for (const char* secret : {"s3cret", "k3y", "t0k"}) EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
  const std::string shown = "http://radio:***@127.0.0.1:" + std::to_string(server.port);
  for (const std::string& line : std::vector<std::string>{
           shown + "/moved/301/a.tle?apikey=***: 1 set (three-line)",
           shown + "/moved/301/a.tle?apikey=***: moved to " + shown + "/a.tle?apikey=***: use the new URL",
           shown + "/status/404?GROUP=x&token=***: failed: HTTP 404",
           "getbul: a.tle 1, radio:***@127.0.0.1:" + std::to_string(server.port) + " 0, GROUP=x failed;",
           "getbul.sources line 1: moved to " + shown + "/a.tle?key=***: change the line",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// 301 and 308: the answer is used, and the user is told once where to
// change the source: its line in getbul.sources, or its argument.
TEST(GetbulFaults, AMovedSourceIsNamedWhereItCanBeChanged) {
  TempFolder served;
  served.write("a.tle", sets("SAT", 1));
  served.write("b.tle", sets("OTHER", 1, 20001));
  HttpServer server(served.path);
  for (const char* code : {"301", "308"}) {
    SCOPED_TRACE(code);
    TempFolder data;
    data.write("getbul.sources", "# my sources\n\n" + server.url("b.tle") + "\n  # moved below\n  " +
                                     server.url("moved/" + std::string(code) + "/a.tle") + "  # amateur\n");
    ProcessResult r = getbul(data.path, {"--no-select"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(countOf(r.out, "moved to"), 1) << r.out;
    EXPECT_NE(r.out.find("getbul.sources line 5: moved to " + server.url("a.tle") + ": change the line\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("b.tle 1, a.tle 1;"), std::string::npos) << r.out;

    TempFolder other;
    std::string argument = server.url("moved/" + std::string(code) + "/a.tle");
    ProcessResult byArgument = getbul(other.path, {"--no-select", argument});
    EXPECT_EQ(byArgument.status, 0) << byArgument.out;
    EXPECT_NE(byArgument.out.find(argument + ": moved to " + server.url("a.tle") + ": use the new URL\n"),
              std::string::npos)
        << byArgument.out;
  }
  TempFolder data;
  ProcessResult temporary = getbul(data.path, {"--no-select", server.url("moved/302/a.tle")});
  EXPECT_EQ(temporary.status, 0) << temporary.out;
  EXPECT_EQ(countOf(temporary.out, "moved to"), 0) << temporary.out;
}

// A failure nothing below expected (here memory running out, on a source
// that never ends and on an answer of 60 MB under a limit of 100 MiB) is
// one line and status 1, never an abort.
TEST(GetbulFaults, AnyFailureIsOneLineAndStatusOne) {
  TempFolder served;
  served.write("big.txt", std::string(60 << 20, 'x'));
  HttpServer server(served.path);
  struct Case {
    std::string source;
    rlim_t memory;
  };
  for (const Case& c : std::vector<Case>{{"/dev/zero", rlim_t{1} << 30}, {server.url("big.txt"), rlim_t{100} << 20}}) {
    SCOPED_TRACE(c.source);
    TempFolder data;
    data.write("NASADATA.ORB", "old\r\n");
    ProcessOptions o;
    o.memoryLimit = c.memory;
    ProcessResult r = getbul(data.path, {"--no-select", c.source}, o);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("terminate"), std::string::npos) << r.out;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    std::string lastLine = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(lastLine.rfind("getbul: ", 0), 0u) << r.out;
    EXPECT_EQ(data.read("NASADATA.ORB"), "old\r\n");
  }
}

}  // namespace
