#pragma once
// A small DLL made in memory, for the kit checker's tests and the fuzz target of its reader
// of UNZDLL.DLL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testdll {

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

}  // namespace testdll
