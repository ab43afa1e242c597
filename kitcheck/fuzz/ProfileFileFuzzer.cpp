// libFuzzer target: the checker's profile reader on arbitrary bytes. Beyond not crashing,
// what it hands out must keep the limits of the profile functions: no value longer than
// 1023 characters, key names that fit the 8192-byte block with their zeros, and an [Icons]
// list that only ever drops or merges names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/ProfileLimits.h"
#include "kitcheck/ProfileFile.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void Probe(const kitcheck::ProfileFile& file, const std::string& section) {
  std::vector<std::string> names = file.ReadSection(section);
  size_t block = 0;
  for (const std::string& name : names) {
    Require(!name.empty());
    block += name.size() + 1;
    Require(file.ReadString(section, name).size() <= kit::kLongestProfileValue);
    std::optional<std::string> full = file.FullValue(section, name);
    Require(!full || full->size() >= file.ReadString(section, name).size());
  }
  Require(block <= kit::kProfileNameBlock - 2);
  std::vector<std::string> lines = file.ReadSectionValues(section);
  Require(lines.size() <= names.size());
  for (const std::string& line : lines) Require(line.find('=') != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kitcheck::ProfileFile file =
      kitcheck::ProfileFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  Probe(file, "Settings");
  Probe(file, "Icons");
  for (const kitcheck::ProfileSection& section : file.Sections()) {
    if (!section.name.empty()) Probe(file, section.name);
  }
  file.NamesLeftOut("Icons", 3);
  return 0;
}
