// The CRC-32 of ZIP entries (the one of zlib's crc32), computed with carry-less multiplication
// where the processor has it and with zlib elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unzip {

// The CRC of `size` more bytes after `crc`, the CRC of what came before (0 to begin):
// Crc32(Crc32(0, a), b) is the CRC of a followed by b, as with zlib's crc32.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

// zlib's own routine under the same contract, for comparison and where the fast one is off.
uint32_t Crc32Portable(uint32_t crc, const uint8_t* data, size_t size);

// Whether Crc32 takes the carry-less multiplication path on this processor.
bool Crc32UsesCarrylessMultiply();

}  // namespace unzip
