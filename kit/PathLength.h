#pragma once
// How long a path may be for the ANSI file calls that Setup makes on the kit's files and the
// install folder: MAX_PATH (260) with its terminating zero, so 259 characters. Past that the
// calls fail as if the file were not there, so Setup refuses such a path with its length
// before it asks for the file, and the kit checker warns of it. Portable, for the native
// checker too.

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

inline constexpr std::size_t kLongestAnsiPath = 259;

// "<Path> is longer than Windows allows: N characters" when Path passes kLongestAnsiPath;
// empty when it does not.
std::string PathTooLong(std::string_view path);

}  // namespace kit
