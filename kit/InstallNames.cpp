#include "kit/InstallNames.h"

#include "kit/KitFiles.h"

namespace kit {

std::string ProposedInstallFolder(const std::string& programFilesDir, const std::string& installPath) {
  return programFilesDir + "\\" + installPath;
}

std::string InstallDirFor(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

std::string ExtractFilePath(const std::string& path) {
  size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string ProgramGroupIn(const std::string& programsFolder, const std::string& appName) {
  return programsFolder + "\\" + appName;
}

std::string ShortcutTarget(const std::string& installDir, const std::string& target) {
  return installDir + target;
}

std::string ShortcutFile(const std::string& groupFolder, const std::string& name) {
  return groupFolder + "\\" + name + ".lnk";
}

std::string UninstallCommand(const std::string& installDir) {
  // Unquoted, a path with blanks (C:\Program Files\...) would let C:\Program.exe run in its place.
  return "\"" + installDir + kUninstallExe + "\"";
}

}  // namespace kit
