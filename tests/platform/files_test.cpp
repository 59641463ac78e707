// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS file layer on a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/error.h"
#include "platform/files.h"
#include "dos_error_code.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DosError;
using test_support::TempFolder;

struct DosFilesTest : ::testing::Test {
  TempFolder dir;
  platform::DosFiles files{dir.path, {{'C', dir.path}}};
};

using platform_test::codeOf;

TEST_F(DosFilesTest, ExistingNameIsFoundWhateverItsCase) {
  dir.write("satkepn.dat", "x");
  auto found = platform::findDosName(dir.path, "SATKEPN.DAT");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->filename(), "satkepn.dat");
  EXPECT_EQ(platform::dosPath(dir.path, "SatKepn.Dat").filename(), "satkepn.dat");
}

TEST_F(DosFilesTest, ExactNameWinsOverOtherCases) {
  dir.write("satnames.orb", "a");
  dir.write("satnames.ORB", "b");
  EXPECT_EQ(platform::findDosName(dir.path, "satnames.ORB")->filename(), "satnames.ORB");
  // No exact match: the smallest in byte order, whatever the directory order.
  EXPECT_EQ(platform::findDosName(dir.path, "SATNAMES.ORB")->filename(), "satnames.ORB");
}

TEST_F(DosFilesTest, NewFileGetsTheUpperCaseName) {
  EXPECT_FALSE(platform::findDosName(dir.path, "satdata.txt"));
  EXPECT_EQ(platform::dosPath(dir.path, "satdata.txt").filename(), "SATDATA.TXT");
}

TEST_F(DosFilesTest, NamesThatLeaveTheDirectoryAreRefused) {
  for (const char* name : {"", ".", "..", "../x", "a/b"}) {
    EXPECT_FALSE(platform::findDosName(dir.path, name)) << name;
    EXPECT_EQ(codeOf([&] { platform::dosPath(dir.path, name); }), platform::kBadFileName) << name;
  }
}

TEST_F(DosFilesTest, DriveLettersResolveThroughTheMap) {
  TempFolder other;
  files.drives['A'] = other.path;
  EXPECT_EQ(platform::resolveDosName(files, "c:SATDATA.TXT"), dir.path / "SATDATA.TXT");
  EXPECT_EQ(platform::resolveDosName(files, "C:SATDATA.TXT"), dir.path / "SATDATA.TXT");
  EXPECT_EQ(platform::resolveDosName(files, "SATDATA.TXT"), dir.path / "SATDATA.TXT");
  EXPECT_EQ(platform::resolveDosName(files, "a:SATDATA.TXT"), other.path / "SATDATA.TXT");
  EXPECT_EQ(codeOf([&] { platform::resolveDosName(files, "d:SATDATA.TXT"); }), platform::kDeviceUnavailable);
}

TEST_F(DosFilesTest, DriveCWithoutEntryIsTheWorkDirectory) {
  platform::DosFiles bare{dir.path, {}};
  EXPECT_EQ(platform::resolveDosName(bare, "c:SATDATA.TXT"), dir.path / "SATDATA.TXT");
}

TEST_F(DosFilesTest, EnvironmentMapsDrivesAndCIsTheCurrentDirectory) {
  TempFolder other;
  ::setenv("VELLOR_DRIVE_B", other.path.c_str(), 1);
  ::unsetenv("VELLOR_DRIVE_C");
  ::unsetenv("VELLOR_DRIVE_E");
  platform::DosFiles env = platform::dosFilesFromEnvironment();
  ::unsetenv("VELLOR_DRIVE_B");
  EXPECT_EQ(env.workDir, fs::current_path());
  EXPECT_EQ(env.drives.at('C'), fs::current_path());
  EXPECT_EQ(env.drives.at('B'), other.path);
  EXPECT_EQ(env.drives.count('E'), 0u);
}

TEST_F(DosFilesTest, CheckFileExistsAnswersFileNotFound) {
  EXPECT_EQ(codeOf([&] { platform::checkFileExists(files, "SATMAP.DAT"); }), platform::kFileNotFound);
  dir.write("satmap.dat", "");
  EXPECT_EQ(codeOf([&] { platform::checkFileExists(files, "SATMAP.DAT"); }), 0);
  fs::create_directory(dir.path / "SATBODN.DAT");
  EXPECT_EQ(codeOf([&] { platform::checkFileExists(files, "SATBODN.DAT"); }), platform::kPathFileAccessError);
}

TEST_F(DosFilesTest, RandomFileIsCreatedAndReadsZerosPastItsEnd) {
  platform::RandomFile f = platform::openRandomFile(files, "satkepn.dat", 4);
  EXPECT_EQ(f.path.filename(), "SATKEPN.DAT");
  std::array<std::uint8_t, 4> rec{9, 9, 9, 9};
  platform::readRecord(f, 1, rec);
  EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

  const std::array<std::uint8_t, 4> third{1, 2, 3, 4};
  platform::writeRecord(f, 3, third);  // grows the file over two zero records
  EXPECT_EQ(fs::file_size(f.path), 12u);
  platform::readRecord(f, 3, rec);
  EXPECT_EQ(rec, third);
  platform::readRecord(f, 2, rec);
  EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  platform::closeFile(f);
  platform::closeFile(f);  // harmless twice
}

TEST_F(DosFilesTest, PartialLastRecordIsFilledWithZeros) {
  dir.write("PART.DAT", std::string("\x01\x02\x03\x04\x05\x06", 6));
  platform::RandomFile f = platform::openRandomFile(files, "PART.DAT", 4);
  std::array<std::uint8_t, 4> rec{};
  platform::readRecord(f, 2, rec);
  EXPECT_EQ(rec, (std::array<std::uint8_t, 4>{5, 6, 0, 0}));
  platform::closeFile(f);
}

TEST_F(DosFilesTest, ShortRecordIsWrittenPaddedWithZeros) {
  platform::RandomFile f = platform::openRandomFile(files, "PAD.DAT", 4);
  const std::array<std::uint8_t, 2> two{7, 8};
  platform::writeRecord(f, 1, two);
  platform::closeFile(f);
  EXPECT_EQ(dir.read("PAD.DAT"), std::string("\x07\x08\x00\x00", 4));
}

TEST_F(DosFilesTest, BadRecordUseIsIllegalFunctionCall) {
  platform::RandomFile f = platform::openRandomFile(files, "R.DAT", 4);
  std::array<std::uint8_t, 4> rec{};
  const std::array<std::uint8_t, 5> tooLong{};
  EXPECT_EQ(codeOf([&] { platform::readRecord(f, 0, rec); }), platform::kIllegalFunctionCall);
  EXPECT_EQ(codeOf([&] { platform::writeRecord(f, 1, tooLong); }), platform::kIllegalFunctionCall);
  platform::closeFile(f);
  EXPECT_EQ(codeOf([&] { platform::readRecord(f, 1, rec); }), platform::kIllegalFunctionCall);
}

TEST_F(DosFilesTest, RandomFileOnADirectoryIsAnAccessError) {
  fs::create_directory(dir.path / "SATKEPN.DAT");
  EXPECT_EQ(codeOf([&] { platform::openRandomFile(files, "SATKEPN.DAT", 56); }), platform::kPathFileAccessError);
}

struct ErrnoCase {
  int err;
  int code;
};

TEST(ErrorCodes, ErrnoMapsToTheDosCode) {
  const ErrnoCase cases[] = {
      {ENOENT, 53},  {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},        {EACCES, 70}, {EPERM, 70}, {EROFS, 70},
      {ENOTDIR, 76}, {ELOOP, 76},  {EIO, 57},    {ENAMETOOLONG, 64}, {EINVAL, 64}, {EBUSY, 75}, {ETXTBSY, 75},
      {EISDIR, 75},  {ENXIO, 68},  {ENODEV, 68}, {EAGAIN, 57},       {0, 57},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::errorCodeForErrno(c.err), c.code) << c.err;
}

// DOS text lines

struct LinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(TextReader, DeliversLinesAsTheTextModeLibraryDid) {
  const std::string l150(150, 'x');
  const std::string l119(119, 'y');
  const LinesCase cases[] = {
      {"crlf", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"lone lf", "ab\ncd\n", {"ab\n", "cd\n"}},
      {"no final line end", "ab\r\ncd", {"ab\n", "cd"}},
      {"lone cr kept", "a\rb\r\n", {"a\rb\n"}},
      {"empty lines", "\r\n\n", {"\n", "\n"}},
      {"ctrl-z ends the text",
       "ab\r\n\x1A"
       "cd\r\n",
       {"ab\n"}},
      {"ctrl-z inside a line",
       "ab\x1A"
       "cd",
       {"ab"}},
      {"empty", "", {}},
      {"150 characters", l150 + "\r\n", {std::string(119, 'x'), std::string(31, 'x') + "\n"}},
      {"119 characters", l119 + "\n", {l119, "\n"}},
      {"118 characters", std::string(118, 'z') + "\r\n", {std::string(118, 'z') + "\n"}},
      {"nul kept", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const auto& c : cases) {
    platform::TextReader r = platform::textReaderFromBytes(std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
    std::vector<std::string> got;
    std::string line;
    while (platform::readTextLine(r, line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.name;
    EXPECT_FALSE(platform::readTextLine(r, line)) << c.name;  // stays at the end
  }
}

TEST_F(DosFilesTest, TextReaderOpensFilesAndRefusesDirectories) {
  dir.write("NASADATA.ORB", "one\r\ntwo\r\n");
  auto r = platform::openTextReader(dir.path / "NASADATA.ORB");
  ASSERT_TRUE(r);
  std::string line;
  ASSERT_TRUE(platform::readTextLine(*r, line));
  EXPECT_EQ(line, "one\n");
  EXPECT_FALSE(platform::openTextReader(dir.path / "MISSING.ORB"));
  EXPECT_FALSE(platform::openTextReader(dir.path));
}

// Whole-file replacement

TEST_F(DosFilesTest, ReplacingWriterReplacesOnlyOnCommit) {
  dir.write("SATKEPN.DAT", "old");
  fs::path target = dir.path / "SATKEPN.DAT";
  platform::ReplacingWriter w = platform::beginReplace(target, false);
  EXPECT_EQ(platform::writeBytes(w, "new\n"), 4u);
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "old");  // untouched while writing
  ASSERT_TRUE(platform::commitReplace(w));
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "new\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"SATKEPN.DAT"});  // no temporary left
}

TEST_F(DosFilesTest, AbandonedReplaceLeavesTheOldFile) {
  dir.write("NASADATA.ORB", "old");
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "NASADATA.ORB", true);
  platform::writeBytes(w, "half");
  platform::abandonReplace(w);
  EXPECT_EQ(dir.read("NASADATA.ORB"), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"NASADATA.ORB"});
}

TEST_F(DosFilesTest, TextModeWritesCrLf) {
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "T.ORB", true);
  EXPECT_EQ(platform::writeBytes(w, "a\nb\n"), 4u);
  ASSERT_TRUE(platform::commitReplace(w));
  EXPECT_EQ(dir.read("T.ORB"), "a\r\nb\r\n");
}

TEST_F(DosFilesTest, ReplacementKeepsPermissionsAndGivesNewFilesOrdinaryOnes) {
  dir.write("OLD.DAT", "x");
  ::chmod((dir.path / "OLD.DAT").c_str(), 0640);
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "OLD.DAT", false);
  ASSERT_TRUE(platform::commitReplace(w));
  EXPECT_EQ(fs::status(dir.path / "OLD.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  mode_t mask = ::umask(022);
  platform::ReplacingWriter n = platform::beginReplace(dir.path / "NEW.DAT", false);
  ASSERT_TRUE(platform::commitReplace(n));
  ::umask(mask);
  EXPECT_EQ(fs::status(dir.path / "NEW.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Two files that belong together: both finished (flushed, synced, closed)
// before either is renamed, so a failure of the second leaves both old.
TEST_F(DosFilesTest, TwoFilesFinishedBeforeEitherIsRenamed) {
  dir.write("A.DAT", "old a");
  dir.write("B.DAT", "old b");
  platform::ReplacingWriter a = platform::beginReplace(dir.path / "A.DAT", false);
  platform::ReplacingWriter b = platform::beginReplace(dir.path / "B.DAT", false);
  platform::writeBytes(a, "new a");
  platform::writeBytes(b, "new b");
  ASSERT_TRUE(platform::finishReplace(a));
  ASSERT_TRUE(platform::finishReplace(b));
  EXPECT_EQ(a.fd, -1);
  EXPECT_EQ(dir.read("A.DAT"), "old a");
  ASSERT_TRUE(platform::commitReplace(a));
  ASSERT_TRUE(platform::commitReplace(b));
  EXPECT_EQ(dir.read("A.DAT"), "new a");
  EXPECT_EQ(dir.read("B.DAT"), "new b");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

TEST_F(DosFilesTest, KeptToItsOwnerWhateverTheOldMode) {
  dir.write("KEPT.TXT", "x");
  ::chmod((dir.path / "KEPT.TXT").c_str(), 0644);
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "KEPT.TXT", false);
  platform::keepToOwner(w);
  ASSERT_TRUE(platform::commitReplace(w));
  EXPECT_EQ(fs::status(dir.path / "KEPT.TXT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// On a real full disk (a 64 KiB tmpfs) the failure is kept with its errno,
// whether it shows at a flush of the full buffer or only at the finish
// (a file that fits the buffer), and no temporary stays.
TEST_F(DosFilesTest, AFailedWriteSaysWhy) {
  for (std::size_t size : {std::size_t{200000}, std::size_t{20000}}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    test_support::SmallDisk disk(folder.path / "disk", 64 * 1024);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    disk.fill();
    platform::ReplacingWriter w = platform::beginReplace(disk.folder / "BIG.DAT", false);
    bool taken = platform::writeBytes(w, std::string(size, 'x')) == size;
    EXPECT_EQ(taken, size < platform::kWriteBufferBytes);
    EXPECT_FALSE(platform::commitReplace(w));
    EXPECT_EQ(w.error, ENOSPC);
    platform::abandonReplace(w);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk.folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"filler"});
  }
}

// The exit status of `action` run in a child process as an ordinary user
// (nobody when the test runs as root, who may write any file).
int statusAsOrdinaryUser(auto&& action) {
  pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    ::_exit(action());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(DosFilesTest, ReadOnlyFileIsNotReplaced) {
  // The folder lets the user create files beside the target, so only the
  // target's own protection can refuse the replacement.
  ::chmod(dir.path.c_str(), 0777);
  dir.write("SATKEPN.DAT", "kept");
  ::chmod((dir.path / "SATKEPN.DAT").c_str(), 0444);
  fs::path target = dir.path / "SATKEPN.DAT";
  int code = statusAsOrdinaryUser([&] { return codeOf([&] { platform::beginReplace(target, false); }); });
  if (code == 99) GTEST_SKIP() << "cannot change to an ordinary user here";
  EXPECT_EQ(code, platform::kPermissionDenied);
  EXPECT_EQ(dir.read("SATKEPN.DAT"), "kept");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"SATKEPN.DAT"});
}

TEST_F(DosFilesTest, ReplacingThroughASymlinkReplacesItsTarget) {
  TempFolder other;
  other.write("REAL.DAT", "old");
  fs::create_symlink(other.path / "REAL.DAT", dir.path / "SATKEPN.DAT");
  platform::ReplacingWriter w = platform::beginReplace(dir.path / "SATKEPN.DAT", false);
  platform::writeBytes(w, "new");
  ASSERT_TRUE(platform::commitReplace(w));
  EXPECT_TRUE(fs::is_symlink(dir.path / "SATKEPN.DAT"));
  EXPECT_EQ(other.read("REAL.DAT"), "new");
}

TEST_F(DosFilesTest, ReplacingInAMissingDirectoryFails) {
  EXPECT_NE(codeOf([&] { platform::beginReplace(dir.path / "nodir" / "X.DAT", false); }), 0);
}

// Sequential output

TEST_F(DosFilesTest, OutputFileIsCreatedAnew) {
  dir.write("SATDATA.TXT", "a long old report");
  platform::OutputFile f = platform::createOutputFile(dir.path / "SATDATA.TXT");
  platform::writeOutput(f, "new");
  platform::closeOutput(f);
  platform::closeOutput(f);
  EXPECT_EQ(dir.read("SATDATA.TXT"), "new");
}

TEST(OutputFile, FullDiskIsDiskFull) {
  platform::OutputFile f = platform::createOutputFile("/dev/full");
  EXPECT_EQ(codeOf([&] { platform::writeOutput(f, "x"); }), platform::kDiskFull);
  platform::closeOutput(f);
}

TEST_F(DosFilesTest, OutputInAMissingDirectoryIsFileNotFound) {
  EXPECT_EQ(codeOf([&] { platform::createOutputFile(dir.path / "nodir" / "X.TXT"); }), platform::kFileNotFound);
}

}  // namespace
