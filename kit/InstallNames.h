#pragma once
// The names an installation gives what it makes, formed from the settings alone: the install
// folder proposed and the one OK takes, the program group, each shortcut's file, target and
// working folder, and the uninstall entry's values. Setup, the uninstaller's guards and the
// kit checker's plan all form them here, so the plan names what Setup makes and the
// uninstaller looks for. Portable (no Windows headers), for the native checker too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The install-folder box's first text: ProgramFilesDir + "\" + InstallPath, whatever either holds.
std::string ProposedInstallFolder(const std::string& programFilesDir, const std::string& installPath);

// InstallDir for a folder: the folder with a "\" appended when it does not end with one.
// Setup makes it so of the install-folder box's text when OK is pressed; the checker's plan
// takes it of the folder proposed.
std::string InstallDirFor(const std::string& folder);

// The folder part of a path: everything up to and including its last "\" or ":"; empty
// when it has neither. A shortcut's working folder is this of its target.
std::string ExtractFilePath(const std::string& path);

// The program group: the folder named AppName in the Start menu's Programs folder,
// Programs + "\" + AppName, with no second "\" when the Programs value ends with one (as a
// drive root does, and as the value may be stored).
std::string ProgramGroupIn(const std::string& programsFolder, const std::string& appName);
std::wstring ProgramGroupIn(const std::wstring& programsFolder, const std::wstring& appName);

// What an [Icons] line Target=Name makes in the program group folder Group.
std::string ShortcutTarget(const std::string& installDir, const std::string& target);
std::string ShortcutFile(const std::string& groupFolder, const std::string& name);

// Below HKEY_LOCAL_MACHINE, the key below which the system lists removable programs, and the
// uninstall entry's key for AppName: that key followed by AppName.
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
std::string UninstallEntryKeyFor(const std::string& appName);

// The uninstall entry's two values; the system runs the second as a command line.
inline constexpr const char* kDisplayNameValue = "DisplayName";
inline constexpr const char* kUninstallStringValue = "UninstallString";
std::string UninstallCommand(const std::string& installDir);

// The uninstaller's argument for a removal without a question or a box, which the caller can
// wait for; the entry's quiet command is the uninstall command with it.
inline constexpr char kQuietArgument[] = "/quiet";

// The values beside those two that the system's list of programs and inventory tools read.
inline constexpr const char* kQuietUninstallStringValue = "QuietUninstallString";
inline constexpr const char* kDisplayVersionValue = "DisplayVersion";
inline constexpr const char* kInstallLocationValue = "InstallLocation";
inline constexpr const char* kDisplayIconValue = "DisplayIcon";
inline constexpr const char* kPublisherValue = "Publisher";
inline constexpr const char* kEstimatedSizeValue = "EstimatedSize";  // in KB
inline constexpr const char* kNoModifyValue = "NoModify";
inline constexpr const char* kNoRepairValue = "NoRepair";

// What the uninstall entry is made of.
struct UninstallEntryFacts {
  std::string appName;
  std::string installDir;       // ending with "\"
  std::string version;          // [Settings] Version; no DisplayVersion when empty
  std::string publisher;        // [Settings] Publisher; no Publisher when empty
  std::string firstIconTarget;  // the first [Icons] line's Target; no DisplayIcon when empty
  std::optional<uint64_t> bytesWritten;  // what the passes wrote; no EstimatedSize when unknown
};

// One value of the entry: text (REG_SZ) or, when Number is set, a REG_DWORD.
struct UninstallEntryValue {
  const char* name;
  std::string text;
  std::optional<uint32_t> number;
};

// The entry's values in the order they are written: DisplayName, UninstallString,
// QuietUninstallString, DisplayVersion, Publisher, InstallLocation, DisplayIcon,
// EstimatedSize, NoModify, NoRepair; those that Facts leave empty are left out.
std::vector<UninstallEntryValue> UninstallEntryValues(const UninstallEntryFacts& facts);

// EstimatedSize for Bytes: whole KB, rounded up, at most what a REG_DWORD holds.
uint32_t KilobytesFor(uint64_t bytes);

}  // namespace kit
