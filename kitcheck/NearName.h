#pragma once
// The name a misspelt one most likely meant, for the checker's "did you mean ...?" hints.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kitcheck {

// The number of single-character edits between two names, letter case of A-Z aside, or
// `limit` when it is `limit` or more. Only the cells of the table within `limit` of its
// diagonal can stay under it, so a comparison costs the length of the shorter name, not the
// product of both: a kit may ask for thousands of names against an archive's every file.
// `row` is room the caller keeps from one comparison to the next.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit, std::vector<size_t>& row);

// The candidate a misspelt name most likely meant: a slip of a letter or two (ZipFile, three
// letters from ZipName, is a word of its own). None when no candidate is that near.
template <typename Names>
std::optional<std::string> NearName(const std::string& name, const Names& candidates) {
  std::optional<std::string> best;
  size_t bestDistance = 3;
  std::vector<size_t> row;
  for (const auto& candidate : candidates) {
    std::string_view text(candidate);
    size_t distance = EditDistance(name, text, bestDistance, row);
    if (distance < bestDistance) {
      best = std::string(text);
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace kitcheck
