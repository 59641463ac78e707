// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/url.h"

#include <array>
#include <cctype>
#include <utility>

namespace fetch {

namespace {

constexpr std::string_view kHidden = "***";

// Query parameters that carry a key or a password in the APIs element sets
// and transmitter lists are fetched from, in lower case.
constexpr std::array<std::string_view, 10> kSecretParameters = {
    "key", "apikey", "api_key", "token", "access_token", "auth_token", "password", "passwd", "secret", "client_secret"};

// Where the authority of "scheme://authority/..." begins and ends; npos
// when `url` has no scheme.
std::pair<std::size_t, std::size_t> authorityOf(std::string_view url) {
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return {std::string_view::npos, 0};
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    bool schemeChar =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!schemeChar) return {std::string_view::npos, 0};
  }
  std::size_t begin = colon + 3;
  std::size_t end = url.find_first_of("/?#", begin);
  return {begin, end == std::string_view::npos ? url.size() : end};
}

bool isSecretParameter(std::string_view name) {
  for (std::string_view secret : kSecretParameters) {
    if (name.size() != secret.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == secret[i];
    if (same) return true;
  }
  return false;
}

// "a=1&apikey=xyz" with the secrets' values hidden; a parameter without a
// value, or with an empty one, as it stands.
std::string shownQuery(std::string_view query) {
  std::string shown;
  std::size_t i = 0;
  while (true) {
    std::size_t amp = query.find('&', i);
    std::string_view part = query.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i);
    std::size_t eq = part.find('=');
    if (eq != std::string_view::npos && eq + 1 < part.size() && isSecretParameter(part.substr(0, eq))) {
      shown += part.substr(0, eq + 1);
      shown += kHidden;
    } else {
      shown += part;
    }
    if (amp == std::string_view::npos) return shown;
    shown += '&';
    i = amp + 1;
  }
}

}  // namespace

bool hasCredentials(std::string_view url) {
  auto [begin, end] = authorityOf(url);
  return begin != std::string_view::npos && url.substr(begin, end - begin).find('@') != std::string_view::npos;
}

std::string withoutCredentials(std::string_view url) {
  if (!hasCredentials(url)) return std::string(url);
  auto [begin, end] = authorityOf(url);
  std::size_t at = url.substr(begin, end - begin).rfind('@') + begin;
  return std::string(url.substr(0, begin)) + std::string(url.substr(at + 1));
}

std::string shownUrl(std::string_view url) {
  auto [begin, end] = authorityOf(url);
  if (begin == std::string_view::npos) return std::string(url);
  std::string shown(url.substr(0, end));
  // The user-info ends at the last "@" of the authority (a password may
  // hold one unencoded); its password begins after its first ":".
  std::size_t at = url.substr(begin, end - begin).rfind('@');
  if (at != std::string_view::npos) {
    std::size_t colon = url.substr(begin, at).find(':');
    if (colon != std::string_view::npos && colon + 1 < at)
      shown = std::string(url.substr(0, begin + colon + 1)) + std::string(kHidden) +
              std::string(url.substr(begin + at, end - begin - at));
  }
  std::size_t fragment = url.find('#', end);
  std::string_view rest = url.substr(end, fragment == std::string_view::npos ? std::string_view::npos : fragment - end);
  std::size_t question = rest.find('?');
  if (question == std::string_view::npos) {
    shown += rest;
  } else {
    shown += rest.substr(0, question + 1);
    shown += shownQuery(rest.substr(question + 1));
  }
  if (fragment != std::string_view::npos) shown += url.substr(fragment);
  return shown;
}

bool hasSecrets(std::string_view url) { return hasCredentials(url) || shownUrl(url) != url; }

std::string withoutSecrets(std::string_view url) { return shownUrl(withoutCredentials(url)); }

}  // namespace fetch
