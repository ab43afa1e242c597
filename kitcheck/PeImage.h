#pragma once
// What Setup needs of UNZDLL.DLL, read from the file itself: a 32-bit x86 DLL that exports
// UnzDllExec and GetUnzDllVersion, and the interface version the latter returns. The file is
// never loaded or run: a checker must not execute code from the kit it checks, and natively
// there is nothing to run it on. GetUnzDllVersion returns a constant, which the compiler
// emits as "mov eax, imm32; ret" (with a frame in an unoptimised build); the version is read
// from that instruction, so it is what the function really returns. Only the headers, the
// section table and the records they point to are read, so a file of any size costs little.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unzip/FileSystem.h"

namespace kitcheck {

struct UnzDllFacts {
  std::string problem;                       // why Setup cannot use the file; empty when it can
  std::optional<uint32_t> version;           // what GetUnzDllVersion returns, when readable
  std::vector<std::string> imports;          // the DLLs the loader must find to load it
};

// Reads the file at offsets; a read that fails throws std::runtime_error with its reason.
UnzDllFacts ReadUnzDll(unzip::ArchiveFile& file);
UnzDllFacts ReadUnzDll(std::string_view image);

}  // namespace kitcheck
