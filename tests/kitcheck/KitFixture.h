#pragma once
// Kits for the checker's tests, made the same way natively and under Wine: a clean kit like
// the demo's, small changes that break one thing each, and one kit with several problems
// whose report both kitcheck and KitCheck.exe must print line for line.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ZipBuilder.h"

namespace kitfixture {

// Setup.Cfg of the clean kit.
std::string GoodConfig();
// The clean kit's main archive: Payroll.exe, Uninstall.exe, Help/Payroll.txt.
testzip::ZipBuilder GoodMainArchive();
// A file that reads as UNZDLL.DLL does: a 32-bit DLL whose GetUnzDllVersion returns
// `version` ("mov eax, imm32; ret"), exporting only the names given and importing `imports`.
std::string MiniUnzDll(uint32_t version, bool exportExec = true, bool exportVersion = true,
                       const std::vector<std::string>& imports = {"KERNEL32.dll", "msvcrt.dll"});

// Where MiniUnzDll puts its parts, for variants made by changing its bytes.
inline constexpr size_t kMiniHeader = 0x40;        // "PE\0\0", the offset at 0x3C names it
inline constexpr size_t kMiniSectionCount = 0x46;
inline constexpr size_t kMiniSection = 0x138;      // the one section's entry in the table
inline constexpr size_t kMiniExports = 0x200;      // the export directory, at RVA 0x1000
inline constexpr size_t kMiniFunctions = 0x240;    // the exports' addresses (RVA 0x1040)
// Little-endian numbers written into an image.
void Put16(std::string& image, size_t at, uint16_t value);
void Put32(std::string& image, size_t at, uint32_t value);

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

// Breaks the clean kit in several ways at once; the lines the checker must print for it,
// summary included.
void BreakSeveralWays(const Kit& kit);
std::string SeveralProblemsReport();

}  // namespace kitfixture
