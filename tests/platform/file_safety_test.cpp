// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS file layer against odd files, stale leftovers and concurrent
// writers: one name is one file, data files are regular files, a bulletin
// is read in bounded memory, temporaries name their writer, the lock beside
// the element file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/command.h"
#include "platform/error.h"
#include "platform/files.h"
#include "dos_error_code.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DosError;
using test_support::TempFolder;

using platform_test::codeOf;

// `action` in a child process that may take at most 5 s: its answer, or
// -1 when it had to be stopped (it blocked).
int answerWithin5s(auto&& action) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(5);
    ::_exit(action());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct NameCase {
  const char* name;
  std::vector<std::string> present;
  const char* wanted;
  const char* found;
};

TEST(DosNameRule, UpperCaseNameFirstThenTheFirstInByteOrder) {
  const NameCase cases[] = {
      {"the upper-case name beats a lower-case one asked for",
       {"nasadata.orb", "NASADATA.ORB"},
       "nasadata.orb",
       "NASADATA.ORB"},
      {"the upper-case name beats the spelling asked for",
       {"satnames.ORB", "SATNAMES.ORB"},
       "satnames.ORB",
       "SATNAMES.ORB"},
      {"no upper-case name: first in byte order",
       {"nasadata.sav", "NaSaData.Sav", "Nasadata.sav"},
       "NASADATA.SAV",
       "NaSaData.Sav"},
      {"a single other spelling", {"satkepn.dat"}, "SATKEPN.DAT", "satkepn.dat"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    for (const auto& n : c.present) dir.write(n, n);
    auto found = platform::findDosName(dir.path, c.wanted);
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->filename(), c.found) << c.name;
    EXPECT_EQ(platform::dosPath(dir.path, c.wanted).filename(), c.found) << c.name;
  }
}

TEST(DosNameRule, CopyCommandUsesTheSameFiles) {
  TempFolder dir;
  dir.write("NASADATA.ORB", "new");
  dir.write("nasadata.orb", "stale");
  dir.write("NASADATA.SAV", "old");
  dir.write("nasadata.sav", "stale saved");
  EXPECT_EQ(platform::copyDosFile(dir.path, "nasadata.orb", "nasadata.sav"), 0);
  EXPECT_EQ(dir.read("NASADATA.SAV"), "new");
  EXPECT_EQ(dir.read("nasadata.sav"), "stale saved");
  EXPECT_EQ(dir.read("nasadata.orb"), "stale");
}

// A FIFO or a link to a device where a data file should be: every way the
// programs open a file refuses it with "Path/File access error" (75) at
// once, and leaves it as it was.
struct OddFile {
  const char* name;
  const char* device;  // nullptr: a FIFO
};

TEST(DataFiles, NonRegularFilesAreRefusedWithoutBlocking) {
  for (const OddFile odd : {OddFile{"fifo", nullptr}, OddFile{"zero", "/dev/zero"}, OddFile{"null", "/dev/null"}}) {
    TempFolder dir;
    const fs::path p = dir.path / "SATKEPN.DAT";
    if (odd.device)
      fs::create_symlink(odd.device, p);
    else
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    platform::DosFiles files{dir.path, {{'C', dir.path}}};
    EXPECT_EQ(answerWithin5s([&] { return codeOf([&] { platform::checkFileExists(files, "SATKEPN.DAT"); }); }),
              platform::kPathFileAccessError)
        << odd.name;
    EXPECT_EQ(answerWithin5s([&] { return codeOf([&] { platform::openRandomFile(files, "SATKEPN.DAT", 56); }); }),
              platform::kPathFileAccessError)
        << odd.name;
    // The report file is only written: a device is written to, a FIFO
    // without a reader is "Device unavailable"; neither blocks.
    EXPECT_EQ(answerWithin5s([&] {
                return codeOf([&] {
                  platform::OutputFile f = platform::createOutputFile(p);
                  platform::closeOutput(f);
                });
              }),
              odd.device ? 0 : platform::kDeviceUnavailable)
        << odd.name;
    EXPECT_EQ(answerWithin5s([&] { return codeOf([&] { platform::beginReplace(p, false); }); }),
              platform::kPathFileAccessError)
        << odd.name;
    EXPECT_EQ(answerWithin5s([&] { return platform::openTextReader(p) ? 1 : 0; }), 0) << odd.name;
    EXPECT_EQ(answerWithin5s([&] { return codeOf([&] { platform::readDataFile(p, 1 << 20); }); }),
              platform::kPathFileAccessError)
        << odd.name;
    EXPECT_EQ(answerWithin5s([&] { return platform::copyDosFile(dir.path, "SATKEPN.DAT", "COPY.DAT"); }), 1)
        << odd.name;
    EXPECT_EQ(fs::symlink_status(p).type(), odd.device ? fs::file_type::symlink : fs::file_type::fifo) << odd.name;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"SATKEPN.DAT"}) << odd.name;
  }
}

// A whole data file: its bytes and the padding asked for; a folder and a
// file over the limit refused with a reason that names them.
TEST(DataFiles, WholeDataFileWithinItsLimit) {
  TempFolder dir;
  dir.write("sets.json", std::string(1000, 'x'));
  platform::DataFileBytes padded = platform::readDataFile(dir.path / "sets.json", 1000, 4);
  EXPECT_EQ(padded.file(), std::string(1000, 'x'));
  EXPECT_EQ(std::string_view(padded.data.get(), padded.size()), std::string(1000, 'x') + "    ");
  EXPECT_EQ(platform::readDataFile(dir.path / "sets.json", 5000).file(), std::string(1000, 'x'));
  // A large file, in memory of its own from the kernel; a larger one, read
  // in parts side by side, of a size that does not share out evenly.
  for (std::size_t size : {std::size_t{3} << 20, (std::size_t{9} << 20) + 3}) {
    std::string large(size, 'y');
    for (std::size_t i = 0; i < large.size(); i += 4099) large[i] = static_cast<char>('a' + i % 26);
    dir.write("large.json", large);
    platform::DataFileBytes big = platform::readDataFile(dir.path / "large.json", 16 << 20, 64);
    EXPECT_EQ(big.file(), large) << size;
    EXPECT_EQ(std::string_view(big.data.get() + large.size(), 64), std::string(64, ' ')) << size;
  }
  auto refusal = [](auto&& action) -> std::string {
    try {
      action();
    } catch (const DosError& e) {
      return std::to_string(e.code) + " " + e.what();
    }
    return "read";
  };
  EXPECT_EQ(refusal([&] { platform::readDataFile(dir.path / "sets.json", 999); }),
            "75 " + (dir.path / "sets.json").string() + " is larger than 0 MiB");
  EXPECT_EQ(refusal([&] { platform::readDataFile(dir.path, 999); }),
            "75 " + dir.path.string() + " is a folder, not a file");
  EXPECT_EQ(refusal([&] { platform::readDataFile(dir.path / "missing.json", 999); }).substr(0, 3), "53 ");
}

// Lines that cross the boundary between two reads of the file come out as
// from one piece: a CR LF split between two reads is still one line end.
TEST(TextReader, LinesAcrossReadBoundariesAreWhole) {
  TempFolder dir;
  for (std::size_t at : {platform::kReadChunkBytes - 1, platform::kReadChunkBytes, platform::kReadChunkBytes + 1}) {
    std::string text(at - 1, 'a');
    for (std::size_t i = 100; i < text.size(); i += 101) text[i] = '\n';
    text += "\r\nlast\r\n";  // the CR is byte `at` - 1
    dir.write("NASADATA.ORB", text);
    auto r = platform::openTextReader(dir.path / "NASADATA.ORB");
    ASSERT_TRUE(r);
    std::string line, joined, previous;
    while (platform::readTextLine(*r, line)) {
      joined += line;
      previous = line;
    }
    std::string expected = text.substr(0, at - 1) + "\nlast\n";
    EXPECT_EQ(joined, expected) << at;
    EXPECT_EQ(previous, "last\n") << at;
  }
}

// A bulletin is read a piece at a time: however long the file, the reader
// never holds more than one piece of it.
TEST(TextReader, LongFileIsHeldOnePieceAtATime) {
  TempFolder dir;
  std::string line = "1 16609U 86017A   91122.00000000  .00000000  00000-0  00000-0 0  9999\r\n";
  std::string text;
  while (text.size() < 4 * platform::kReadChunkBytes + 77) text += line;
  dir.write("NASADATA.ORB", text);
  auto r = platform::openTextReader(dir.path / "NASADATA.ORB");
  ASSERT_TRUE(r);
  std::size_t lines = 0, most = 0;
  for (std::string got; platform::readTextLine(*r, got);) {
    ++lines;
    most = std::max(most, r->buffer.capacity());
  }
  EXPECT_EQ(lines, text.size() / line.size());
  EXPECT_LE(most, platform::kReadChunkBytes);
}

TEST(Replacement, TemporaryNamesItsWriter) {
  TempFolder dir;
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "SATKEPN.DAT", false);
  const std::string name = w.temporary.filename().string();
  EXPECT_TRUE(name.starts_with(".SATKEPN.DAT." + std::to_string(::getpid()) + ".")) << name;
  platform::abandonReplace(w);
}

TEST(Replacement, LeftoversOfEndedWritersAreRemoved) {
  TempFolder dir;
  const std::string self = std::to_string(::getpid());
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);  // a writer that has ended
  const std::string ended = std::to_string(child);
  const std::vector<std::string> gone = {".SATKEPN.DAT." + ended + ".Ab3dE9", ".NASADATA.SAV." + ended + ".zzzzzz",
                                         ".nasadata.orb.4194305.aaaaaa"};
  const std::vector<std::string> kept = {".SATKEPN.DAT." + self + ".Ab3dE9",  // its writer still runs
                                         ".SATKEPN.DAT.Ab3dE9",               // no writer named
                                         ".SATKEPN.DAT.4194305.short",
                                         ".SATKEPN.DAT.x4194305.aaaaaa",
                                         "SATKEPN.DAT.4194305.aaaaaa",
                                         ".notes.4194305.aaaaaa.txt"};
  for (const auto& n : gone) dir.write(n, "half");
  for (const auto& n : kept) dir.write(n, "keep");
  fs::create_directory(dir.path / (".SATKEPN.DAT." + ended + ".dirdir"));  // not a file: not ours
  platform::removeStaleTemporaries(dir.path);
  std::vector<std::string> expected = kept;
  expected.push_back(".SATKEPN.DAT." + ended + ".dirdir");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.names(), expected);
}

// The lock beside the element file.

TEST(FileLock, IsTakenAndGivenBackLeavingNothing) {
  TempFolder dir;
  platform::FileLock lock = platform::takeLock(dir.path, "SATKEPN.LCK", std::chrono::milliseconds(100));
  EXPECT_TRUE(dir.has("SATKEPN.LCK"));
  platform::releaseLock(lock);
  EXPECT_TRUE(dir.names().empty());
  platform::releaseLock(lock);  // harmless twice
}

TEST(FileLock, HeldByAnotherIsPermissionDeniedAfterTheWait) {
  TempFolder dir;
  platform::FileLock held = platform::takeLock(dir.path, "SATKEPN.LCK", std::chrono::milliseconds(100));
  // Another process, as elconv and vellor are to each other.
  int code = answerWithin5s(
      [&] { return codeOf([&] { platform::takeLock(dir.path, "SATKEPN.LCK", std::chrono::milliseconds(300)); }); });
  EXPECT_EQ(code, platform::kPermissionDenied);
  platform::releaseLock(held);
}

TEST(FileLock, WaiterGetsItOnceItIsGivenBack) {
  TempFolder dir;
  platform::FileLock held = platform::takeLock(dir.path, "SATKEPN.LCK", std::chrono::milliseconds(100));
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);
    int code = codeOf([&] {
      platform::FileLock l = platform::takeLock(dir.path, "SATKEPN.LCK", std::chrono::seconds(8));
      platform::releaseLock(l);
    });
    ::_exit(code);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  platform::releaseLock(held);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.names().empty());
}

TEST(FileLock, FolderWithoutRoomForALockGivesAnEmptyOne) {
  // A lock file that cannot be made (a read-only folder) means no rename
  // can replace the element file there either: the writer goes on alone.
  TempFolder dir;
  ::chmod(dir.path.c_str(), 0755);
  fs::create_directory(dir.path / "ro");
  ::chmod((dir.path / "ro").c_str(), 0555);
  pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    int code = codeOf([&] {
      platform::FileLock l = platform::takeLock(dir.path / "ro", "SATKEPN.LCK", std::chrono::milliseconds(100));
      if (l.fd >= 0) ::_exit(98);
      platform::releaseLock(l);
    });
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod((dir.path / "ro").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot change to an ordinary user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
