// SPDX-License-Identifier: GPL-3.0-or-later
// Every include of src/ points down the layers of src/layers.txt; the
// check itself is shown on a small tree with one fault of each kind.
#include "layers/layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> messages(const std::vector<test_support::LayerFault>& faults) {
  std::vector<std::string> out;
  for (const auto& f : faults) out.push_back(f.message);
  return out;
}

TEST(Layers, EveryIncludeOfSrcPointsDown) {
  const fs::path src = fs::path(SOURCE_DIR) / "src";
  const test_support::LayerList layers = test_support::readLayerList(src / "layers.txt");
  ASSERT_FALSE(layers.empty());
  const auto faults = test_support::checkLayers(src, layers);
  for (const auto& f : faults) ADD_FAILURE() << "src/" << f.file << ":" << f.line << ": " << f.message;
}

TEST(Layers, TheCheckFindsEveryKindOfFaultInTheFixture) {
  const fs::path root = fs::path(FIXTURE_DIR);
  const auto faults = test_support::checkLayers(root, test_support::readLayerList(root / "layers.txt"));
  const std::vector<std::string> want = {
      "folder stray is not in the layer list",
      "high/high.h includes \"nowhere/gone.h\", which is in no listed folder",
      "left/left.h includes \"right/right.h\": right is on the same layer as left",
      "low/low.h includes \"high/high.h\": high is above low",
  };
  std::vector<std::string> got = messages(faults);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

// Inside platform no two files include each other: every pair of rooms
// has one that is below the other.
TEST(Layers, NoTwoFilesOfPlatformIncludeEachOther) {
  EXPECT_EQ(test_support::mutualIncludes(fs::path(SOURCE_DIR) / "src", "platform"), std::vector<std::string>{});
}

TEST(Layers, TheCheckFindsTwoFilesThatIncludeEachOther) {
  EXPECT_EQ(test_support::mutualIncludes(fs::path(FIXTURE_DIR), "left"),
            std::vector<std::string>{"left/left and left/turn include each other"});
  EXPECT_EQ(test_support::mutualIncludes(fs::path(FIXTURE_DIR), "high"), std::vector<std::string>{});
}

TEST(Layers, TheListGivesEachLineItsLayer) {
  const auto layers = test_support::readLayerList(fs::path(FIXTURE_DIR) / "layers.txt");
  EXPECT_EQ(layers, (test_support::LayerList{{"low", 0}, {"left", 1}, {"right", 1}, {"high", 2}}));
}

}  // namespace
