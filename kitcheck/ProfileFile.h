#pragma once
// A profile (INI) file read by the rules of the Windows profile functions, without Windows,
// so that the checker sees Setup.Cfg exactly as Setup and the uninstaller will:
// - lines end at "\n" or "\r"; white space around a line, around a name before "=" and
//   before a value is dropped (blank, tab, line and page controls, ^Z);
// - "[" starts a section header, whose name, trimmed, runs to the line's last "]"; a "["
//   line without "]" is an ordinary line;
// - a value is looked up in the first section of its name only, and there in the first line
//   of its name (a line without "=" counts and gives no value); names match without regard
//   to the case of A-Z only (the accented letters of the code page do not fold here);
// - a value in matching quotes loses them, and at most 1023 characters of it are returned;
// - a section's key names come in one block of 8192 bytes; lines without "=" and lines
//   starting with ";" are not listed, names that do not fit are left out, and a block whose
//   first name is empty ("=x") reads as no names at all;
// - a file that starts with a UTF-8 or UTF-16 byte-order mark is read in that encoding and
//   handed back in the ANSI code page.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kitcheck {

struct ProfileKey {
  std::string name;
  std::optional<std::string> value;  // none for a line without "="
  int line = 0;
};

struct ProfileSection {
  std::string name;  // empty for the lines before the first header
  int line = 0;
  std::vector<ProfileKey> keys;
};

class ProfileFile {
 public:
  static ProfileFile Parse(std::string_view bytes);

  // What GetPrivateProfileStringA(section, key, "", buffer, 1024, file) returns.
  std::string ReadString(std::string_view section, std::string_view key) const;
  // The same value before the 1024-byte buffer cuts it; none when the read yields the default.
  std::optional<std::string> FullValue(std::string_view section, std::string_view key) const;
  // The key names as TIniFile::ReadSection returns them, repeats included.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // The names listed in the section that the 8192-byte block leaves out: how many, and the
  // first `shown` of them in the file's order (a file may list a million).
  struct LeftOut {
    size_t count = 0;
    std::vector<std::string> first;
  };
  LeftOut NamesLeftOut(std::string_view section, size_t shown) const;
  // The section as Key=Value lines, by the [Icons] list rules of TIniFile::ReadSectionValues.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;

  // Every section in file order, the first (nameless) one included.
  const std::vector<ProfileSection>& Sections() const { return sections_; }
  // The section that lookups of `name` use, or null.
  const ProfileSection* FindSection(std::string_view name) const;
  // The line that a lookup of section/key finds, or null.
  const ProfileKey* FindKey(std::string_view section, std::string_view key) const;

 private:
  // The names the block holds, or those it leaves out (into *leftOut, the first `shown`).
  std::vector<std::string> Listed(std::string_view section, LeftOut* leftOut = nullptr,
                                  size_t shown = 0) const;
  std::vector<ProfileSection> sections_;
  // Each name's first section, and in each section each name's first line, by the name with
  // A-Z folded (a line's key starts with its section's number): a lookup costs the same
  // whatever the file holds.
  std::unordered_map<std::string, size_t> firstSection_;
  std::unordered_map<std::string, size_t> firstKey_;
};

}  // namespace kitcheck
