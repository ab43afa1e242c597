#include "setup/UninstallEntry.h"

#include <windows.h>

#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "winlib/Error.h"
#include "winlib/IniFile.h"

kit::UninstallEntryFacts UninstallEntryFactsFor(const TSetupSettings& settings,
                                                std::optional<uint64_t> bytesWritten) {
  kit::UninstallEntryFacts facts;
  facts.appName = settings.AppName;
  facts.installDir = settings.InstallDir;
  facts.version = settings.Version;
  facts.publisher = settings.Publisher;
  const winlib::TIniFile config(settings.SourceDir + kit::kSetupCfg);
  std::vector<std::string> icons = config.ReadSectionValues(kit::kIconsSection);
  if (!icons.empty()) facts.firstIconTarget = kit::SplitEntry(icons.front()).first;
  facts.bytesWritten = bytesWritten;
  return facts;
}

void WriteUninstallEntry(winlib::TRegistry& registry, const kit::UninstallEntryFacts& facts) {
  for (const kit::UninstallEntryValue& value : kit::UninstallEntryValues(facts)) {
    if (value.number) {
      registry.WriteInteger(value.name, *value.number);
    } else {
      registry.WriteString(value.name, value.text);
    }
  }
}

void TInstalledSize::Add(const TZipMaster& zip) {
  std::optional<uint64_t> pass = zip.ExtractedBytes();
  bytes_ = bytes_ && pass ? std::optional<uint64_t>(*bytes_ + *pass) : std::nullopt;
}

std::optional<uint32_t> TInstalledSize::Record(const std::string& appName) const {
  if (!entry_ || !bytes_) return std::nullopt;
  const uint32_t kilobytes = kit::KilobytesFor(*bytes_);
  try {
    winlib::TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(kit::UninstallEntryKeyFor(appName), false)) return std::nullopt;
    registry.WriteInteger(kit::kEstimatedSizeValue, kilobytes);
  } catch (const winlib::Error&) {
    return std::nullopt;
  }
  return kilobytes;
}
