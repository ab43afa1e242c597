#include "kitcheck/AnsiText.h"

#include "pathtext/PathText.h"
#include "unzip/EntryName.h"

namespace kitcheck {
namespace {

// Unicode characters of the bytes 0x80-0x9F of code page 1252; the five holes map to the
// C1 control of the same number, as the system's own table does.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t ToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

}  // namespace

unsigned char FoldCase(unsigned char c) {
  if (c < 0x80) return pathtext::AsciiLower(c);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool SameProfileName(std::string_view a, std::string_view b) {
  return pathtext::SameIgnoringAsciiCase(a, b);
}

bool IsProfileSpace(unsigned char c) {
  // ^Z ends old DOS text files and turns up at the end of files copied from CD-ROMs.
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    unzip::AppendUtf8(out, ToUnicode(static_cast<unsigned char>(ch)));
  }
  return out;
}

char CodePointTo1252(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(codePoint);
  }
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace kitcheck
