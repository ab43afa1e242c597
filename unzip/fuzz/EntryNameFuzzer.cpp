// libFuzzer target: entry names that are long, deep and of many parts, through the name
// check and a whole extraction on one and on three threads. Random bytes seldom make a name
// of 65,535 bytes, so the input describes names instead of holding them: each record is a
// byte, then a piece of text ended by a zero byte; the byte's low bit sets the UTF-8 flag and
// its high four bits repeat the piece 2^n times (up to the 65,535 bytes a header holds).
// Beyond not crashing: a name the check lets through splits into parts that are each safe
// and that give the name back, a refused name is a problem of its own entry, and both thread
// counts agree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pathtext/WindowsName.h"
#include "testsupport/MemoryFileSystem.h"
#include "testsupport/ZipBuilder.h"
#include "unzip/EntryName.h"
#include "unzip/Extract.h"

namespace {

constexpr size_t kLongestHeaderName = 65535;
constexpr size_t kMostNames = 8;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Name {
  std::string bytes;
  bool utf8 = false;
};

std::vector<Name> Names(std::string_view input) {
  std::vector<Name> names;
  while (!input.empty() && names.size() < kMostNames) {
    auto control = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    size_t end = input.find('\0');
    std::string_view piece = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    Name name;
    name.utf8 = (control & 1) != 0;
    size_t repeats = size_t{1} << (control >> 4);
    for (size_t i = 0; i < repeats && name.bytes.size() < kLongestHeaderName && !piece.empty(); ++i) {
      name.bytes += piece;
    }
    if (name.bytes.size() > kLongestHeaderName) name.bytes.resize(kLongestHeaderName);
    names.push_back(std::move(name));
  }
  return names;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// What the check says of one decoded name, held against what the name is.
void CheckName(const std::string& name) {
  unzip::EntryPath path;
  pathtext::NameFault fault = unzip::CheckEntryName(name, &path);
  if (fault != pathtext::NameFault::None) return;
  Require(!path.parts.empty());
  std::string joined;
  for (const std::string& part : path.parts) {
    Require(pathtext::CheckNamePart(part) == pathtext::NameFault::None);
    for (char c : part) Require(!IsSeparator(c));
    if (&part != &path.parts.front()) joined += '/';
    joined += part;
  }
  std::string expected = name;
  if (path.directory) expected.pop_back();
  for (char& c : expected) c = IsSeparator(c) ? '/' : c;
  Require(joined == expected);
  size_t units = 0;
  for (char ch : expected) {
    auto c = static_cast<unsigned char>(ch);
    units += ((c & 0xC0) != 0x80) + (c >= 0xF0);  // two UTF-16 characters beyond U+FFFF
  }
  Require(units <= unzip::kLongestWindowsPath);
}

struct Outcome {
  uint32_t files, folders, skipped;
  std::vector<std::pair<uint32_t, unzip::ProblemKind>> problems;
  bool operator==(const Outcome&) const = default;
};

Outcome Extract(const std::string& archive, unsigned threads) {
  testfs::MemoryFileSystem fs;
  fs.KeepContents(false);
  fs.AddFile("archive", archive);
  unzip::ExtractResult result =
      unzip::ExtractArchive("archive", "target", {true, true, false}, fs, threads);
  Require(result.error == unzip::ArchiveError::None);
  Outcome outcome{result.filesWritten, result.foldersMade, result.skipped, {}};
  for (const unzip::Problem& p : result.problems) {
    (void)unzip::Describe(p);
    outcome.problems.emplace_back(p.index, p.kind);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Name> names = Names(std::string_view(reinterpret_cast<const char*>(data), size));
  if (names.empty()) return 0;
  testzip::ZipBuilder zip;
  std::vector<bool> refused;
  for (const Name& name : names) {
    std::optional<std::string> decoded = unzip::DecodeEntryName(name.bytes, name.utf8, std::nullopt);
    unzip::EntryPath path;
    refused.push_back(!decoded ||
                      unzip::CheckEntryName(*decoded, &path) != pathtext::NameFault::None);
    if (decoded) CheckName(*decoded);
    testzip::EntryOptions options;
    options.utf8 = name.utf8;
    options.method = testzip::Method::Stored;
    zip.AddFile(name.bytes, "x", options);
  }
  std::string archive = zip.Build();
  Outcome one = Extract(archive, 1);
  // Every refused name is a problem of its own entry.
  size_t found = 0;
  for (uint32_t i = 0; i < refused.size(); ++i) {
    if (!refused[i]) continue;
    while (found < one.problems.size() && one.problems[found].first < i) ++found;
    Require(found < one.problems.size() && one.problems[found].first == i);
  }
  Require(Extract(archive, 3) == one);
  return 0;
}
