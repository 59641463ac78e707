// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder of one's own (vellor --init): where an installed vellor
// keeps its sample, and the few file operations that make the folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The sample data and map beside the programs: <bin>/../share/vellor/sample,
// as installed (GNUInstallDirs) and as in the build tree.
std::filesystem::path sampleFolderBeside(const std::filesystem::path& programDir);

// Makes the folder and its parents when missing; false, with the reason in
// `why`, when it cannot, or when a file of that name stands there.
bool makeFolder(const std::filesystem::path& dir, std::string& why);

// The whole file as bytes; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Writes `bytes` to a new file `target` (binary, whole or not at all).
bool writeWholeFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace platform
