#include "unzip/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace unzip {
namespace {

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// x^n modulo the CRC's polynomial, bit-reflected and shifted left by one: the form in which
// the folding multiplies its constants.
uint64_t FoldConstant(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> 32) r ^= 0x104C11DB7u;
  }
  uint64_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (r & (uint64_t{1} << bit)) reflected |= uint64_t{1} << (31 - bit);
  }
  return reflected << 1;
}

TEST(Crc32Test, FoldConstantsAreThePowersOfXTheyStandFor) {
  // The values written in Crc32.cpp, derived here from the polynomial alone.
  EXPECT_EQ(FoldConstant(512 + 32), 0x154442bd4u);
  EXPECT_EQ(FoldConstant(512 - 32), 0x1c6e41596u);
  EXPECT_EQ(FoldConstant(128 + 32), 0x1751997d0u);
  EXPECT_EQ(FoldConstant(128 - 32), 0x0ccaa009eu);
}

TEST(Crc32Test, AgreesWithZlibOnEveryLengthAndAlignmentAroundTheLanes) {
  RecordProperty("carryless_multiply", Crc32UsesCarrylessMultiply() ? "yes" : "no");
  std::vector<uint8_t> data = RandomBytes(1024 + 64, 1);
  // Lengths on both sides of one lane (16), of four (64) and of several steps, at every
  // alignment a load may meet, from a fresh start and after an earlier part.
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t size = 0; size <= 300; ++size) {
      const uint8_t* p = data.data() + offset;
      ASSERT_EQ(Crc32(0, p, size), Crc32Portable(0, p, size)) << offset << "+" << size;
      ASSERT_EQ(Crc32(0x12345678u, p, size), Crc32Portable(0x12345678u, p, size))
          << offset << "+" << size;
    }
  }
}

TEST(Crc32Test, ChainedPartsGiveTheCrcOfTheWhole) {
  std::vector<uint8_t> data = RandomBytes(3 * 1024 * 1024 + 77, 2);
  const uint32_t whole = Crc32Portable(0, data.data(), data.size());
  EXPECT_EQ(Crc32(0, data.data(), data.size()), whole);
  // Parts of the sizes the extractor hands over: odd, lane-sized and buffer-sized.
  for (size_t part : {size_t{1}, size_t{63}, size_t{64}, size_t{4097}, size_t{1024 * 1024}}) {
    uint32_t crc = 0;
    for (size_t at = 0; at < data.size(); at += part) {
      crc = Crc32(crc, data.data() + at, std::min(part, data.size() - at));
    }
    EXPECT_EQ(crc, whole) << "parts of " << part;
  }
  // The check value of the CRC-32 used by ZIP.
  const char* check = "123456789";
  EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
}

}  // namespace
}  // namespace unzip
