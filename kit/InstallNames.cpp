#include "kit/InstallNames.h"

#include "kit/KitFiles.h"

namespace kit {
namespace {

// Folder with a "\" at its end, ready to be followed directly by a name.
template <typename Char>
std::basic_string<Char> WithSeparator(const std::basic_string<Char>& folder) {
  return !folder.empty() && folder.back() == Char('\\') ? folder : folder + Char('\\');
}

}  // namespace

std::string ProposedInstallFolder(const std::string& programFilesDir, const std::string& installPath) {
  return programFilesDir + "\\" + installPath;
}

std::string InstallDirFor(const std::string& folder) { return WithSeparator(folder); }

std::string ExtractFilePath(const std::string& path) {
  size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string ProgramGroupIn(const std::string& programsFolder, const std::string& appName) {
  return WithSeparator(programsFolder) + appName;
}

std::wstring ProgramGroupIn(const std::wstring& programsFolder, const std::wstring& appName) {
  return WithSeparator(programsFolder) + appName;
}

std::string ShortcutTarget(const std::string& installDir, const std::string& target) {
  return installDir + target;
}

std::string ShortcutFile(const std::string& groupFolder, const std::string& name) {
  return groupFolder + "\\" + name + ".lnk";
}

std::string UninstallEntryKeyFor(const std::string& appName) { return kUninstallKey + appName; }

std::string UninstallCommand(const std::string& installDir) {
  // Unquoted, a path with blanks (C:\Program Files\...) would let C:\Program.exe run in its place.
  return "\"" + installDir + kUninstallExe + "\"";
}

uint32_t KilobytesFor(uint64_t bytes) {
  uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kilobytes);
}

std::vector<UninstallEntryValue> UninstallEntryValues(const UninstallEntryFacts& facts) {
  const std::string command = UninstallCommand(facts.installDir);
  std::vector<UninstallEntryValue> values = {
      {kDisplayNameValue, facts.appName, std::nullopt},
      {kUninstallStringValue, command, std::nullopt},
      {kQuietUninstallStringValue, command + " " + kQuietArgument, std::nullopt}};
  if (!facts.version.empty()) values.push_back({kDisplayVersionValue, facts.version, std::nullopt});
  if (!facts.publisher.empty()) values.push_back({kPublisherValue, facts.publisher, std::nullopt});
  values.push_back({kInstallLocationValue, facts.installDir, std::nullopt});
  if (!facts.firstIconTarget.empty()) {
    values.push_back({kDisplayIconValue, ShortcutTarget(facts.installDir, facts.firstIconTarget), std::nullopt});
  }
  if (facts.bytesWritten) {
    uint32_t kilobytes = KilobytesFor(*facts.bytesWritten);
    values.push_back({kEstimatedSizeValue, std::to_string(kilobytes), kilobytes});
  }
  values.push_back({kNoModifyValue, "1", 1});
  values.push_back({kNoRepairValue, "1", 1});
  return values;
}

}  // namespace kit
