// SPDX-License-Identifier: GPL-3.0-or-later
// The access token of `vellor serve`: 32 random bytes as 64 hex digits,
// kept in a file of the data folder that only its owner may read (0600),
// so the same token serves from one start to the next.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The token of `path`, made (from the kernel's random source) when the file
// does not exist yet. Nothing, with the reason in `why`, when the file
// cannot be read or made, is not an ordinary file, or may be read by others
// than its owner.
std::optional<std::string> accessTokenIn(const std::filesystem::path& path, std::string& why);

}  // namespace platform
