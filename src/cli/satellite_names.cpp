// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/satellite_names.h"

#include <algorithm>
#include <optional>

#include "basic/text.h"
#include "cli/command.h"
#include "elements/tle.h"

namespace cli {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  return !a.empty() && basic::upperCase(a) == basic::upperCase(b);
}

// "SAUDISAT 1C (SO-50)" holds "SO-50"; "ISS (ZARYA)" holds "ZARYA".
bool inParentheses(std::string_view name, std::string_view wanted) {
  for (std::size_t open = name.find('('); open != std::string_view::npos; open = name.find('(', open + 1)) {
    std::size_t close = name.find(')', open + 1);
    if (close == std::string_view::npos) return false;
    if (sameName(name.substr(open + 1, close - open - 1), wanted)) return true;
  }
  return false;
}

// elconv writes the blanks of a name as "_".
std::string asElconvWritesIt(std::string_view wanted) {
  std::string s(trimmed(wanted));
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

// A catalogue number typed in digits (1 to 999999) or in Alpha-5 form.
std::optional<long> typedNumber(std::string_view wanted) {
  wanted = trimmed(wanted);
  if (wanted.empty() || wanted.size() > 6) return std::nullopt;
  if (wanted.find_first_not_of("0123456789") == std::string_view::npos) return std::stol(std::string(wanted));
  if (wanted.size() == 5 && wanted.substr(1).find_first_not_of("0123456789") == std::string_view::npos)
    return elements::fromAlpha5(basic::upperCase(wanted));
  return std::nullopt;
}

std::string listed(const SatelliteNames& s) {
  std::string name = shownName(s);
  return s.catalogueNumber > 0 ? name + " (" + std::to_string(s.catalogueNumber) + ")" : name;
}

}  // namespace

std::string shownName(const SatelliteNames& s) {
  for (std::string_view name : {std::string_view(s.fullName), std::string_view(s.elementName)})
    if (!trimmed(name).empty()) return std::string(trimmed(name));
  return std::string(trimmed(s.shortName));
}

bool namesSatellite(const SatelliteNames& s, std::string_view wanted) {
  if (std::optional<long> number = typedNumber(wanted); number && *number == s.catalogueNumber) return true;
  return sameName(s.elementName, wanted) || sameName(s.fullName, wanted) ||
         sameName(s.shortName, asElconvWritesIt(wanted)) || inParentheses(s.fullName, wanted) ||
         inParentheses(s.elementName, wanted);
}

std::vector<std::size_t> satellitesNamed(const std::vector<SatelliteNames>& all, std::string_view wanted) {
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!namesSatellite(all[i], wanted)) continue;
    const long number = all[i].catalogueNumber;
    bool seen = number > 0 &&
                std::any_of(hits.begin(), hits.end(), [&](std::size_t h) { return all[h].catalogueNumber == number; });
    if (!seen) hits.push_back(i);
  }
  return hits;
}

std::vector<std::size_t> selectSatellites(const std::vector<SatelliteNames>& all,
                                          const std::vector<std::string>& wanted) {
  std::vector<std::size_t> chosen;
  if (wanted.empty()) {
    for (std::size_t i = 0; i < all.size(); ++i) chosen.push_back(i);
    return chosen;
  }
  for (const std::string& name : wanted) {
    std::vector<std::size_t> hits = satellitesNamed(all, name);
    if (hits.empty()) throw UsageError("--sat " + name + ": no such satellite in the element sets");
    if (hits.size() > 1) {
      std::string list;
      for (std::size_t h : hits) list += (list.empty() ? "" : ", ") + listed(all[h]);
      throw UsageError("--sat " + name + ": names " + std::to_string(hits.size()) + " satellites: " + list +
                       "; give one of these");
    }
    chosen.push_back(hits[0]);
  }
  return chosen;
}

}  // namespace cli
