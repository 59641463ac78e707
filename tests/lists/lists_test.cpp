// SPDX-License-Identifier: GPL-3.0-or-later
// Every test file of tests/ is named in a CMake list, so that it is built
// and run; the check itself is shown on a small tree with two files in no
// list.
#include "lists/test_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TestLists, EveryTestFileIsInACMakeList) {
  for (const auto& file : test_support::unlistedTests(fs::path(SOURCE_DIR)))
    ADD_FAILURE() << file << " is in no CMakeLists.txt: it is never built or run";
}

TEST(TestLists, TheCheckFindsTheUnlistedFilesOfTheFixture) {
  const std::vector<std::string> want = {"tests/other/alone_test.cpp", "tests/unlisted_test.cpp"};
  EXPECT_EQ(test_support::unlistedTests(fs::path(FIXTURE_DIR)), want);
}

TEST(TestLists, AListNamesFilesEachWayTheProjectWritesThem) {
  const fs::path root(FIXTURE_DIR);
  EXPECT_EQ(test_support::namedSources(root, root / "tests/CMakeLists.txt"),
            (std::set<std::string>{"tests/by_name_test.cpp", "tests/listed/own_folder_test.cpp",
                                   "tests/listed/root_test.cpp", "tests/root_test.cpp", "tests/top_test.cpp"}));
  EXPECT_EQ(test_support::namedSources(root, root / "tests/listed/CMakeLists.txt"),
            (std::set<std::string>{"tests/listed/beside_test.cpp", "tests/listed/fixture_test.cpp",
                                   "tests/listed/stem_test.cpp", "tests/other/beside_test.cpp"}));
}

}  // namespace
