// libFuzzer target: the checker's reader of UNZDLL.DLL. An input whose first byte is odd (as
// the "M" of "MZ") is the file itself; one whose first byte is even is a list of changes to a
// good small DLL (4 bytes of offset, 4 of value each), which reaches the export and import
// tables far more often than random bytes do. Beyond not crashing or throwing: a file with a problem gives no
// version and no imports, and each import's name is text of the file without a zero in it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kitcheck/PeImage.h"
#include "testsupport/MiniUnzDll.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t Read32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

std::string Image(std::string_view input) {
  if (input.empty() || (static_cast<unsigned char>(input.front()) & 1) != 0) return std::string(input);
  static const std::string good = testdll::MiniUnzDll(0x00010000);
  std::string image = good;
  input.remove_prefix(1);
  for (size_t at = 0; at + 8 <= input.size(); at += 8) {
    uint32_t offset = Read32(input, at), value = Read32(input, at + 4);
    // The top bit asks for the file to end at the offset instead: cut headers and tables.
    if ((offset & 0x80000000u) != 0) {
      image.resize(std::min<size_t>(image.size(), offset & 0xFFFF));
    } else if (image.size() >= 4 && (offset % image.size()) <= image.size() - 4) {
      testdll::Put32(image, offset % image.size(), value);
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image = Image(std::string_view(reinterpret_cast<const char*>(data), size));
  kitcheck::UnzDllFacts facts = kitcheck::ReadUnzDll(image);
  if (!facts.problem.empty()) Require(!facts.version && facts.imports.empty());
  for (const std::string& name : facts.imports) {
    Require(name.find('\0') == std::string::npos);
    Require(image.find(name) != std::string::npos);
  }
  return 0;
}
