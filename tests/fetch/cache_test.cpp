// SPDX-License-Identifier: GPL-3.0-or-later
// The cache of each source's last answer, in a real folder: the metadata
// read and written, a damaged pair ignored and removed, credentials kept
// out of the files' names and contents, mode 0600, and a pair that cannot
// be written on a full disk (a real tmpfs of 64 KiB) leaving the previous
// one whole and no temporary behind.
#include "fetch/cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fetch::Kept;
using test_support::TempFolder;

const std::string kSource = "https://celestrak.org/NORAD/elements/gp.php?GROUP=amateur&FORMAT=tle";
const std::string kSourceKey = "040742f043a4677c";  // FNV-1a 64 of kSource, as getbul has always named it
const std::string kSecret = "https://user:secret@example.org/gp.php?GROUP=amateur";
const std::string kSecretKey = "402f26f87a2a6d78bd0f7004d8777780aa3380ed44394c0317771ce850d525da";  // SHA-256
constexpr std::size_t kLimit = 1 << 20;

TEST(CacheMeta, WhatReadsAndWhatIsDamaged) {
  struct Case {
    std::string text;
    std::string fault;  // empty: it reads
  };
  const std::vector<Case> cases = {
      {"source http://a/b\nlast-modified 1700000000\n", ""},
      {"source http://a/b\n", ""},
      {"source http://a/b", ""},
      {"source http://a/b\nsource-sha256 " + kSecretKey + "\nlast-modified 0\n", ""},
      {"source http://a/b\nlast-modified 253402300799\n", ""},
      {"source http://a/b\nlast-modified x\n", "last-modified x is not a time"},
      {"source http://a/b\nlast-modified 99999999999999999999\n", "last-modified 99999999999999999999 is not a time"},
      {"source http://a/b\nlast-modified 253402300800\n", "last-modified 253402300800 is not a time"},
      {"source http://a/b\nlast-modified -5\n", "last-modified -5 is not a time"},
      {"source http://a/b\nlast-modified \n", "last-modified  is not a time"},
      {"source http://a/b\nlast-modified 1\nlast-modified 2\n", "two last-modified lines"},
      {"", "no source line"},
      {"last-modified 5\n", "no source line"},
      {"source \n", "an empty source"},
      {"source a\nsource b\n", "two source lines"},
      {"garbage", "a line without a value"},
      {"source a\n\n", "a line without a value"},
      {"source a\ncolour blue\n", "an unknown line \"colour\""},
      {"source a\nsource-sha256 xyz\n", "a source-sha256 that is not a SHA-256"},
      {std::string("\0\xff\x01", 3), "a line without a value"},
  };
  for (const Case& c : cases) {
    fetch::ParsedMeta p = fetch::parseCacheMeta(c.text);
    EXPECT_EQ(p.fault, c.fault) << c.text;
    if (!c.fault.empty()) continue;
    std::string again = fetch::cacheMetaText(p.meta);
    EXPECT_EQ(fetch::parseCacheMeta(again).fault, "") << again;
    EXPECT_EQ(again, c.text.back() == '\n' ? c.text : c.text + "\n");
  }
  fetch::ParsedMeta p = fetch::parseCacheMeta("source http://a/b\nlast-modified 1700000000\n");
  EXPECT_EQ(p.meta.source, "http://a/b");
  EXPECT_EQ(p.meta.lastModified, std::optional<std::time_t>(1700000000));
}

TEST(CacheKey, CredentialsLeftOutAndHashed) {
  struct Case {
    std::string url, without;
  };
  for (const Case& c : std::vector<Case>{{"https://user:pw@host/x?y", "https://host/x?y"},
                                         {"http://user@host", "http://host"},
                                         {"HTTP://u:p@ss@host:8080/x@y", "HTTP://host:8080/x@y"},
                                         {"http://host/a@b", "http://host/a@b"},
                                         {"http://host?q=a@b", "http://host?q=a@b"},
                                         {"my@file.tle", "my@file.tle"},
                                         {"file:///home/a@b/x.tle", "file:///home/a@b/x.tle"}}) {
    EXPECT_EQ(fetch::withoutCredentials(c.url), c.without) << c.url;
    EXPECT_EQ(fetch::hasCredentials(c.url), c.url != c.without) << c.url;
  }
  EXPECT_EQ(fetch::cacheKey(kSource), kSourceKey);
  EXPECT_EQ(fetch::cacheKey(kSecret), kSecretKey);
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Cache, KeptAndReadBackPrivately) {
  TempFolder folder;
  fs::path dir = folder.path / "getbul-cache";
  ::umask(022);
  fs::create_directories(dir);
  folder.write("getbul-cache/" + kSourceKey + ".txt", "old");            // an earlier getbul's, mode 0644
  folder.write("getbul-cache/" + kSourceKey + ".txt.new", "cut short");  // its temporary, left on a full disk
  ASSERT_EQ(modeOf(dir / (kSourceKey + ".txt")), 0644u);
  ASSERT_EQ(fetch::storeCached(dir, kSource, "ISS\n", 1700000000, 1800000000), "");
  fetch::CacheLookup r = fetch::lookUpCached(dir, kSource, kLimit);
  ASSERT_EQ(r.kept, Kept::Answer) << r.why;
  EXPECT_EQ(r.answer.body, "ISS\n");
  EXPECT_EQ(r.answer.lastModified, std::optional<std::time_t>(1700000000));
  EXPECT_EQ(r.answer.fetchedAt, 1800000000);
  EXPECT_EQ(folder.read("getbul-cache/" + kSourceKey + ".meta"), "source " + kSource + "\nlast-modified 1700000000\n");
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
  EXPECT_FALSE(fs::exists(dir / (kSourceKey + ".txt.new")));
  EXPECT_EQ(fetch::lookUpCached(dir, kSource + "x", kLimit).kept, Kept::Nothing);
}

TEST(Cache, NoCredentialsInTheFolder) {
  struct Case {
    std::string source, kept, other;  // other: the same source with another secret
  };
  const std::vector<Case> cases = {
      {kSecret, "https://example.org/gp.php?GROUP=amateur", "https://user:other@example.org/gp.php?GROUP=amateur"},
      {"https://example.org/gp.php?GROUP=amateur&APIKEY=secret&FORMAT=csv",
       "https://example.org/gp.php?GROUP=amateur&APIKEY=***&FORMAT=csv",
       "https://example.org/gp.php?GROUP=amateur&APIKEY=other&FORMAT=csv"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    fs::path dir = folder.path / "getbul-cache";
    const std::string key = fetch::cacheKey(c.source);
    ASSERT_EQ(key.size(), 64u) << c.source;
    ASSERT_EQ(fetch::storeCached(dir, c.source, "ISS\n", std::nullopt, 1800000000), "");
    fetch::CacheLookup r = fetch::lookUpCached(dir, c.source, kLimit);
    ASSERT_EQ(r.kept, Kept::Answer) << r.why;
    EXPECT_EQ(r.answer.body, "ISS\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      names.push_back(e.path().filename().string());
      std::string bytes = test_support::readFile(e.path());
      EXPECT_EQ(bytes.find("secret"), std::string::npos) << e.path();
      EXPECT_EQ(bytes.find("user"), std::string::npos) << e.path();
      EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{key + ".meta", key + ".txt"}));
    EXPECT_EQ(folder.read("getbul-cache/" + key + ".meta"), "source " + c.kept + "\nsource-sha256 " + key + "\n");
    // Another secret is another source.
    EXPECT_EQ(fetch::lookUpCached(dir, c.other, kLimit).kept, Kept::Nothing) << c.other;
  }
  EXPECT_EQ(fetch::cacheKey(kSecret), kSecretKey);
}

TEST(Cache, WhatAnEarlierGetbulKeptWithSecretsGoes) {
  for (const std::string& source : {kSecret, std::string("https://example.org/gp.php?GROUP=amateur&apikey=secret")}) {
    TempFolder folder;
    fs::path dir = folder.path / "getbul-cache";
    fs::create_directories(dir);
    // The FNV-1a name of the source, as getbul 1.0.0 wrote it.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : source) h = (h ^ c) * 1099511628211ull;
    char legacy[17];
    std::snprintf(legacy, sizeof legacy, "%016llx", static_cast<unsigned long long>(h));
    folder.write("getbul-cache/" + std::string(legacy) + ".meta", "source " + source + "\n");
    folder.write("getbul-cache/" + std::string(legacy) + ".txt", "ISS\n");
    ASSERT_EQ(fetch::storeCached(dir, source, "ISS\n", std::nullopt, 1800000000), "");
    EXPECT_FALSE(fs::exists(dir / (std::string(legacy) + ".meta"))) << source;
    EXPECT_FALSE(fs::exists(dir / (std::string(legacy) + ".txt"))) << source;
  }
}

// A pair that does not read is said to be damaged, removed, and after it
// there is nothing kept: the next fetch is an unconditional one.
TEST(Cache, ADamagedPairIsIgnoredAndRemoved) {
  struct Case {
    const char* what;
    std::optional<std::string> meta, body;
    std::string why;
  };
  const std::string source = "source " + kSource + "\n";
  const std::vector<Case> cases = {
      {"last-modified not a number", source + "last-modified x\n", "ISS\n", "last-modified x is not a time"},
      {"last-modified out of range", source + "last-modified 99999999999999999999\n", "ISS\n",
       "last-modified 99999999999999999999 is not a time"},
      {"binary metadata", std::string("\x7f\x45\x4c\x46\0\0", 6), "ISS\n", "a line without a value"},
      {"empty metadata", "", "ISS\n", "no source line"},
      {"the body missing", source, std::nullopt, kSourceKey + ".txt is missing"},
      {"the metadata missing", std::nullopt, "ISS\n", kSourceKey + ".meta is missing"},
      {"metadata beyond its limit", source + std::string(fetch::kMaxMetaBytes, '#'), "ISS\n",
       kSourceKey + ".meta is larger than 65536 bytes"},
      {"a body beyond the limit", source, std::string(kLimit + 1, 'x'),
       kSourceKey + ".txt is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    fs::path dir = folder.path / "getbul-cache";
    fs::create_directories(dir);
    if (c.meta) folder.write("getbul-cache/" + kSourceKey + ".meta", *c.meta);
    if (c.body) folder.write("getbul-cache/" + kSourceKey + ".txt", *c.body);
    fetch::CacheLookup r = fetch::lookUpCached(dir, kSource, kLimit);
    EXPECT_EQ(r.kept, Kept::Damaged);
    EXPECT_EQ(r.why, c.why);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(fetch::lookUpCached(dir, kSource, kLimit).kept, Kept::Nothing);
  }
}

TEST(Cache, AFifoInThePairIsNeverWaitedOn) {
  TempFolder folder;
  fs::path dir = folder.path / "getbul-cache";
  fs::create_directories(dir);
  folder.write("getbul-cache/" + kSourceKey + ".meta", "source " + kSource + "\n");
  ASSERT_EQ(::mkfifo((dir / (kSourceKey + ".txt")).c_str(), 0600), 0);
  fetch::CacheLookup r = fetch::lookUpCached(dir, kSource, kLimit);
  EXPECT_EQ(r.kept, Kept::Damaged);
  EXPECT_EQ(r.why, kSourceKey + ".txt cannot be read");
}

TEST(Cache, AnotherSourcesPairIsLeftAlone) {
  TempFolder folder;
  fs::path dir = folder.path / "getbul-cache";
  fs::create_directories(dir);
  folder.write("getbul-cache/" + kSourceKey + ".meta", "source http://other/\n");
  folder.write("getbul-cache/" + kSourceKey + ".txt", "ISS\n");
  EXPECT_EQ(fetch::lookUpCached(dir, kSource, kLimit).kept, Kept::Nothing);
  EXPECT_TRUE(fs::exists(dir / (kSourceKey + ".txt")));
}

// A run that holds the lock too long (here the test itself) makes neither
// reader nor writer wait for ever: the kept answer is not read, the new
// one not kept, each said, and the pair stays as it was.
TEST(Cache, ALockHeldTooLongIsSaidNotWaitedOn) {
  TempFolder folder;
  fs::path dir = folder.path / "getbul-cache";
  ASSERT_EQ(fetch::storeCached(dir, kSource, "ISS\n", 1700000000, 1800000000), "");
  platform::FileLock held = platform::takeLock(dir, fetch::kCacheLockName, std::chrono::milliseconds(0));
  fetch::CacheLookup r = fetch::lookUpCached(dir, kSource, kLimit);
  EXPECT_EQ(r.kept, Kept::Unreadable);
  EXPECT_EQ(r.why, "in use by another program");
  std::string why = fetch::storeCached(dir, kSource, "NEW\n", 1700009999, 1800009999);
  EXPECT_NE(why.find("In use by another program"), std::string::npos) << why;
  platform::releaseLock(held);
  fetch::CacheLookup after = fetch::lookUpCached(dir, kSource, kLimit);
  ASSERT_EQ(after.kept, Kept::Answer);
  EXPECT_EQ(after.answer.body, "ISS\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary, no lock
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// On a full disk the new answer is not kept, and says why; the old pair is
// read back as it was, and no temporary is left. Both a body that fits the
// write buffer (its failure shows only when it is flushed and closed) and
// one larger than the disk.
TEST(Cache, AFullDiskKeepsThePreviousPairWhole) {
  for (std::size_t size : {std::size_t{10000}, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    fs::path dir = folder.path / "getbul-cache";
    test_support::SmallDisk disk(dir, 64 * 1024);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    ASSERT_EQ(fetch::storeCached(dir, kSource, "ISS\n", 1700000000, 1800000000), "");
    disk.fill();
    EXPECT_EQ(fetch::storeCached(dir, kSource, std::string(size, 'x'), 1700009999, 1800009999),
              "No space left on device");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{kSourceKey + ".meta", kSourceKey + ".txt", "filler"}));
    fetch::CacheLookup r = fetch::lookUpCached(dir, kSource, kLimit);
    ASSERT_EQ(r.kept, Kept::Answer) << r.why;
    EXPECT_EQ(r.answer.body, "ISS\n");
    EXPECT_EQ(r.answer.lastModified, std::optional<std::time_t>(1700000000));
    EXPECT_EQ(r.answer.fetchedAt, 1800000000);
  }
}

}  // namespace
