// SPDX-License-Identifier: GPL-3.0-or-later
// The test-list check: every tests/**/*_test.cpp is named in a
// CMakeLists.txt of its own folder or of one above it, so that it is built
// and run.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// Every source a CMakeLists.txt names, as a path relative to the project's
// root. A word counts as a name when it ends in ".cpp", or in "_test" (a test
// program made by a function from its stem, as tests/e2e does); a name is
// relative to the list's own folder unless it begins with
// ${CMAKE_CURRENT_SOURCE_DIR}/ (the same) or ${PROJECT_SOURCE_DIR}/ (root).
std::set<std::string> namedSources(const std::filesystem::path& root, const std::filesystem::path& cmakeList);

// The test files (*_test.cpp) under root/tests that no CMakeLists.txt there
// names, relative to root, sorted. Folders named "fixture" or "fixtures"
// hold other checks' inputs and are not looked into.
std::vector<std::string> unlistedTests(const std::filesystem::path& root);

}  // namespace test_support
