#include "unzip/Crc32.h"

#include <zlib.h>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#include <wmmintrin.h>
#define UNZIP_CRC_CLMUL 1
#endif

namespace unzip {

uint32_t Crc32Portable(uint32_t crc, const uint8_t* data, size_t size) {
  uLong c = crc;
  while (size > 0) {
    // zlib's length is an unsigned int; a size_t can be longer.
    uInt part = static_cast<uInt>(size < 0x40000000u ? size : 0x40000000u);
    c = ::crc32(c, data, part);
    data += part;
    size -= part;
  }
  return static_cast<uint32_t>(c);
}

#if UNZIP_CRC_CLMUL
namespace {

// The CRC is the data, read as a polynomial over GF(2) with its bits reflected, times x^32,
// modulo P = 0x104C11DB7. Only that remainder matters, so 128 bits of data may be replaced by
// any 128 bits that leave the same remainder at the same place: multiplying them by x^D mod P
// moves them D bits on, where they are added to the data found there. Four lanes of 128 bits
// move on by 512 bits per step while there are 64 bytes left, then the lanes are folded into
// one and that moves on by 128 bits at a time. What stays, 16 bytes and a tail of less than
// 16, has the same CRC as the whole and is left to zlib.
//
// Each constant is x^n mod P for the n given, bit-reflected and shifted left by one (the
// product of two reflected values comes out one bit short); a test derives them again.
constexpr uint64_t kFold512Low = 0x154442bd4;   // n = 512 + 32, for the lane's first half
constexpr uint64_t kFold512High = 0x1c6e41596;  // n = 512 - 32, for its second half
constexpr uint64_t kFold128Low = 0x1751997d0;   // n = 128 + 32
constexpr uint64_t kFold128High = 0x0ccaa009e;  // n = 128 - 32

#define UNZIP_CLMUL_TARGET __attribute__((target("pclmul,sse2")))

UNZIP_CLMUL_TARGET inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The lane moved on by the distance the constants stand for.
UNZIP_CLMUL_TARGET inline __m128i Fold(__m128i lane, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11));
}

// Needs at least 64 bytes.
UNZIP_CLMUL_TARGET uint32_t Crc32Folded(uint32_t crc, const uint8_t* p, size_t size) {
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512High),
                                      static_cast<long long>(kFold512Low));
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128High),
                                      static_cast<long long>(kFold128Low));
  // The CRC so far enters as the register's start, which is the same as adding its
  // complement to the first four bytes and starting from zero.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
    x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
    x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
    x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
    p += 64;
    size -= 64;
  }
  __m128i x = _mm_xor_si128(Fold(x0, k128), x1);
  x = _mm_xor_si128(Fold(x, k128), x2);
  x = _mm_xor_si128(Fold(x, k128), x3);
  while (size >= 16) {
    x = _mm_xor_si128(Fold(x, k128), Load(p));
    p += 16;
    size -= 16;
  }
  // An unaligned store: 32-bit Windows promises a thread only a 4-byte aligned stack.
  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x);
  // zlib complements the register before and after: starting from all ones is starting the
  // register at zero, as the folded bytes need.
  return Crc32Portable(Crc32Portable(0xFFFFFFFFu, rest, sizeof rest), p, size);
}

}  // namespace

bool Crc32UsesCarrylessMultiply() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  }();
  return available;
}

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
  if (size >= 64 && Crc32UsesCarrylessMultiply()) return Crc32Folded(crc, data, size);
  return Crc32Portable(crc, data, size);
}

#else

bool Crc32UsesCarrylessMultiply() { return false; }

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
  return Crc32Portable(crc, data, size);
}

#endif

}  // namespace unzip
