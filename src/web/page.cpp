// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/page.h"

namespace web {

// Made by embed_page.cmake: the page's files and how many there are.
extern const PageFile kPageFiles[];
extern const std::size_t kPageFileCount;

const PageFile* findPageFile(std::string_view path) {
  for (std::size_t i = 0; i < kPageFileCount; ++i)
    if (path == kPageFiles[i].path) return &kPageFiles[i];
  return nullptr;
}

}  // namespace web
