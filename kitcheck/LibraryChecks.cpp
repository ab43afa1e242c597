// The checks of the kit's programs: Setup.exe is there, and UNZDLL.DLL is one Setup can load.

#include "kitcheck/Checker.h"

#include "kit/KitFiles.h"
#include "kit/SetupMessages.h"
#include "kitcheck/AnsiText.h"
#include "kitcheck/PeImage.h"
#include "unzip/UnzDll.h"

namespace kitcheck::checker {

void Checker::CheckProgram() {
  if (!kit_.FindFile("Setup.exe"))
    Add(Severity::Error, "Setup.exe", "", "", "not in the kit folder");
}

void Checker::CheckLibrary() {
  std::optional<KitFile> file = FindKitFile(kit::kUnzDll);
  if (!file) {
    Add(Severity::Error, kit::kUnzDll, "", "",
        "not in the kit folder; Setup reports " + Quoted(kit::kUnzDllNotFound) +
            " and extracts nothing");
    return;
  }
  std::string error;
  std::unique_ptr<unzip::ArchiveFile> library = kit_.Open(*file, &error);
  if (!library) {
    Add(Severity::Error, kit::kUnzDll, "", "", "cannot be read: " + error);
    return;
  }
  UnzDllFacts facts = ReadUnzDll(*library);
  for (const std::string& dll : facts.imports) {
    // The two the loader always takes from the system folder; anything else must come
    // with the kit or already be on every workstation.
    if (SameProfileName(dll, "KERNEL32.dll") || SameProfileName(dll, "msvcrt.dll")) continue;
    if (kit_.FindFile(dll)) continue;
    Add(Severity::Warning, kit::kUnzDll, "", "",
        "imports " + dll +
            ", which is not in the kit folder; where a workstation lacks it, Setup "
            "reports " +
            Quoted(kit::kUnzDllNotFound));
  }
  if (!facts.problem.empty()) {
    Add(Severity::Error, kit::kUnzDll, "", "",
        facts.problem + "; Setup reports " + Quoted(kit::kUnzDllNotFound) +
            " and extracts nothing");
  } else if (!facts.version) {
    Add(Severity::Warning, kit::kUnzDll, "", "",
        "the interface version that GetUnzDllVersion returns cannot be read from the file");
  } else if ((*facts.version >> 16) != UNZDLL_INTERFACE_VERSION) {
    Add(Severity::Error, kit::kUnzDll, "", "",
        "interface version " + std::to_string(*facts.version >> 16) + ", Setup needs " +
            std::to_string(UNZDLL_INTERFACE_VERSION) + "; Setup reports " +
            Quoted(kit::kUnzDllNotFound) + " and extracts nothing");
  }
}

}  // namespace kitcheck::checker
