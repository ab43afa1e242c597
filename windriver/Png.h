#pragma once
// A minimal PNG encoder: 8-bit RGB, no interlace, one IDAT chunk, filter "none" per row.

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

// Rows of Width * 3 bytes (red, green, blue), top row first. Returns the file's bytes, or an
// empty string when zlib fails.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace driver
