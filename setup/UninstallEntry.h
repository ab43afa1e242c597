#pragma once
// The uninstall entry's values as Setup writes them: the two the system runs and shows, and
// those its list of programs and inventory tools read (kit::UninstallEntryValues). The size is
// known only once the last pass has run, so it is written again then.

#include <cstdint>
#include <optional>
#include <string>

#include "kit/InstallNames.h"
#include "setup/SetupSettings.h"
#include "setup/ZipMaster.h"
#include "winlib/Registry.h"

// The facts of the entry for Settings (AppName, InstallDir, Version, Publisher, the first
// [Icons] target of SourceDir + "Setup.Cfg") and the bytes the passes wrote.
kit::UninstallEntryFacts UninstallEntryFactsFor(const TSetupSettings& settings,
                                                std::optional<uint64_t> bytesWritten);

// Writes every value of Facts into the key Registry has open, DisplayName first; other values
// there are kept. Raises "Failed to set data for 'DisplayName'" when the key is not open.
void WriteUninstallEntry(winlib::TRegistry& registry, const kit::UninstallEntryFacts& facts);

// What the passes of one run wrote, for the entry's EstimatedSize.
class TInstalledSize {
 public:
  // After each pass through Zip.
  void Add(const TZipMaster& zip);
  // The shell step ran and wrote the entry (Written).
  void EntryWritten(bool written) { entry_ = entry_ || written; }
  // Sets EstimatedSize of the entry of AppName to what the passes wrote, when this run wrote
  // the entry and every pass could tell its bytes. A value that cannot be set is left out:
  // the installation is complete without it. Returns the KB set, or nothing.
  std::optional<uint32_t> Record(const std::string& appName) const;

 private:
  std::optional<uint64_t> bytes_ = 0;
  bool entry_ = false;
};
