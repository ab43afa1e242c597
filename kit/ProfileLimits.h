#pragma once
// How much of a profile file Setup and the uninstaller read: the buffers they give the
// profile functions (GetPrivateProfileStringA), which cut what does not fit. The kit
// checker's own reader keeps the same limits and warns of what they cut.

#include <cstddef>

namespace kit {

// A value's buffer, its terminating zero included: a longer value is cut to one character
// less.
inline constexpr std::size_t kProfileValueBuffer = 1024;
inline constexpr std::size_t kLongestProfileValue = kProfileValueBuffer - 1;

// The block of a section's key names, each with its zero and one more at the end: names that
// do not fit are left out.
inline constexpr std::size_t kProfileNameBlock = 8192;

}  // namespace kit
