// SPDX-License-Identifier: GPL-3.0-or-later
// The page of `vellor serve`: its files are built into the program (by
// embed_page.cmake from src/web/page/), so an installed vellor serves them
// and the page needs nothing from another site.
#pragma once
#include <cstddef>
#include <string_view>

namespace web {

struct PageFile {
  const char* path;         // "/index.html"
  const char* contentType;  // "text/html; charset=utf-8"
  const char* bytes;
  std::size_t size;
};

// The file of a request path, or null.
const PageFile* findPageFile(std::string_view path);

}  // namespace web
