#pragma once
// Kits for the checker's tests, made the same way natively and under Wine: a clean kit like
// the demo's, small changes that break one thing each, and one kit with several problems
// whose report both kitcheck and KitCheck.exe must print line for line.

#include <filesystem>
#include <string>

#include "testsupport/ZipBuilder.h"

namespace kitfixture {

// Setup.Cfg of the clean kit.
std::string GoodConfig();
// The clean kit's main archive: Payroll.exe, Uninstall.exe, Help/Payroll.txt.
testzip::ZipBuilder GoodMainArchive();
class Kit {
 public:
  // Lays out the clean kit in `folder` with `unzdll` as UNZDLL.DLL.
  Kit(std::filesystem::path folder, const std::string& unzdll);
  const std::filesystem::path& Folder() const { return folder_; }
  void Write(const std::string& name, const std::string& bytes) const;
  void Remove(const std::string& name) const;
  // Setup.Cfg with the first occurrence of `from` replaced by `to`.
  void EditConfig(const std::string& from, const std::string& to) const;
  void WriteMain(const testzip::ZipBuilder& archive) const;

 private:
  std::filesystem::path folder_;
};

// The longest name an archive's header holds: 65,535 bytes of one-letter folders.
std::string DeepestName();

// Makes the clean kit hostile: a 64-byte UNZDLL.DLL whose PE header offset wraps past 4 GB,
// and the deepest name in the main archive. The lines the checker must print for it.
void MakeHostile(const Kit& kit);
std::string HostileReport();

// Grows the kit's UNZDLL.DLL to 1 GiB with zeros after its sections: a sparse file, which
// costs no disk, and a library the checker must judge by its headers alone (a 32-bit
// checker could not even hold it).
void GrowLibrary(const Kit& kit);

// Breaks the clean kit in several ways at once; the lines the checker must print for it,
// summary included.
void BreakSeveralWays(const Kit& kit);
std::string SeveralProblemsReport();

}  // namespace kitfixture
