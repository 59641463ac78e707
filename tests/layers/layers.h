// SPDX-License-Identifier: GPL-3.0-or-later
// The include-layer check: every #include "folder/..." of a source tree
// against the written list of layers (src/layers.txt).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// Layer of each folder: 0 for the first layer line, 1 for the next, ...
using LayerList = std::map<std::string, int>;

// The list as written: one line a layer, folders separated by blanks, "#"
// starts a comment, blank lines are skipped.
LayerList readLayerList(const std::filesystem::path& file);

struct LayerFault {
  std::string file;     // relative to the source root, e.g. "engine/orbit.h"
  int line = 0;         // of the #include, from 1; 0 for an unlisted folder
  std::string message;  // what is wrong, readable on its own
};

// Every include that points to its own layer or above, every include of a
// folder not in the list, and every folder of the tree not in the list.
std::vector<LayerFault> checkLayers(const std::filesystem::path& sourceRoot, const LayerList& layers);

// Pairs of files of one folder that include each other, a file's header and
// source counting as one ("platform/clock" for clock.h and clock.cpp):
// "a and b include each other", sorted.
std::vector<std::string> mutualIncludes(const std::filesystem::path& sourceRoot, const std::string& folder);

}  // namespace test_support
