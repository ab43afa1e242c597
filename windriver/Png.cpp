#include "windriver/Png.h"

#include <zlib.h>

namespace driver {
namespace {

void PutBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A chunk is length, type, data, then the CRC-32 of type and data.
void PutChunk(std::string& out, const char (&type)[5], const std::string& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBigEndian32(out, static_cast<std::uint32_t>(
                          crc32(0L, reinterpret_cast<const Bytef*>(typed.data()),
                                static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<std::uint8_t> filtered;
  filtered.reserve((stride + 1) * height);
  for (int row = 0; row < height; ++row) {
    filtered.push_back(0);  // filter type "none"
    filtered.insert(filtered.end(), rgb.begin() + row * stride, rgb.begin() + (row + 1) * stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, filtered.data(),
                static_cast<uLong>(filtered.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::string header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header += '\x08';  // bits per sample
  header += '\x02';  // colour type: RGB
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace driver
