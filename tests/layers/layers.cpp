// SPDX-License-Identifier: GPL-3.0-or-later
#include "layers/layers.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

LayerList readLayerList(const fs::path& file) {
  LayerList layers;
  std::ifstream in(file);
  std::string line;
  int layer = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string folder;
    bool any = false;
    while (words >> folder) {
      layers[folder] = layer;
      any = true;
    }
    if (any) ++layer;
  }
  return layers;
}

namespace {

// The listed folder a path lies in: the longest listed prefix of its folder
// part ("platform/terminal/keydecode.h" -> "platform/terminal"), or "" when
// no listed folder holds it.
std::string folderOf(const std::string& path, const LayerList& layers) {
  std::string best;
  for (std::string::size_type slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (layers.count(prefix)) best = prefix;
  }
  return best;
}

bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp";
}

void checkFile(const fs::path& root, const fs::path& file, const LayerList& layers, std::vector<LayerFault>& faults) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  const std::string relative = fs::relative(file, root).generic_string();
  const std::string own = folderOf(relative, layers);
  if (own.empty()) return;  // reported once for its folder
  std::ifstream in(file);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(text, m, include)) continue;
    const std::string target = m[1].str();
    const std::string folder = folderOf(target, layers);
    if (folder.empty()) {
      faults.push_back({relative, number, relative + " includes \"" + target + "\", which is in no listed folder"});
    } else if (folder != own && layers.at(folder) >= layers.at(own)) {
      const char* where = layers.at(folder) == layers.at(own) ? "on the same layer as" : "above";
      faults.push_back(
          {relative, number, relative + " includes \"" + target + "\": " + folder + " is " + where + " " + own});
    }
  }
}

}  // namespace

std::vector<LayerFault> checkLayers(const fs::path& sourceRoot, const LayerList& layers) {
  std::vector<LayerFault> faults;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
    if (entry.is_directory()) {
      // A folder with sources of its own must be listed, or lie in a listed one.
      const std::string relative = fs::relative(entry.path(), sourceRoot).generic_string();
      bool hasSources = false;
      for (const auto& inner : fs::directory_iterator(entry.path()))
        if (inner.is_regular_file() && isSource(inner.path())) hasSources = true;
      if (hasSources && !layers.count(relative) && folderOf(relative + "/", layers).empty())
        faults.push_back({relative, 0, "folder " + relative + " is not in the layer list"});
    } else if (isSource(entry.path())) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) checkFile(sourceRoot, f, layers, faults);
  return faults;
}

std::vector<std::string> mutualIncludes(const fs::path& sourceRoot, const std::string& folder) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)\.(h|cpp)")re");
  std::map<std::string, std::set<std::string>> includes;  // by module, without the extension
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot / folder)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    const fs::path relative = fs::relative(entry.path(), sourceRoot);
    const std::string module = (relative.parent_path() / relative.stem()).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    while (std::getline(in, text)) {
      std::smatch m;
      if (std::regex_search(text, m, include) && m[1].str() != module) includes[module].insert(m[1].str());
    }
  }
  std::vector<std::string> pairs;
  for (const auto& [module, targets] : includes)
    for (const std::string& target : targets)
      if (module < target && includes.count(target) && includes.at(target).count(module))
        pairs.push_back(module + " and " + target + " include each other");
  return pairs;
}

}  // namespace test_support
