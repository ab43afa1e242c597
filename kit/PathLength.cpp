/*
 * Measures a path in bytes: 259 still passes with empty text, 260 is reported.
 */
#include "kit/PathLength.h"

namespace kit {

std::string PathTooLong(std::string_view path) {
  if (path.size() <= kLongestAnsiPath) return {};
  return std::string(path) + " is longer than Windows allows: " + std::to_string(path.size()) +
         " characters";
}

}  // namespace kit
