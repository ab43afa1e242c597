#pragma once
// TIniFile: one INI file read and written through the Windows profile functions, so the
// system's rules hold: section and key names match without regard to case, the first line
// of a repeated key wins, a missing file reads as an empty one.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace winlib {

class TIniFile {
 public:
  // Binds to a full file name; the file need not exist and nothing is read yet.
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  virtual ~TIniFile() = default;

  const std::string& FileName() const { return fileName_; }

  // At most the first 1023 characters of the value (the profile functions fill a buffer of
  // 1024 bytes); Default when the key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // The value as a number (see ParseInteger); Default when it is missing or not a number.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // Raises "Unable to write to <file name>" when the system refuses the write.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

  // The key names of a section in file order, repeats included, from one block of at most
  // 8192 bytes: names that do not fit are left out.
  std::vector<std::string> ReadSection(const std::string& section) const;
  // The section as Key=Value lines (kit::BuildValueList, names compared by SameName).
  std::vector<std::string> ReadSectionValues(const std::string& section) const;

 private:
  std::string fileName_;
};

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$"; anything else,
// including empty text and trailing characters, gives Default.
int ParseInteger(const std::string& text, int defaultValue);

// Case-insensitive comparison of two names as the profile functions compare them (ANSI).
bool SameName(const std::string& a, const std::string& b);

}  // namespace winlib
