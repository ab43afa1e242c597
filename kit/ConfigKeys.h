#pragma once
// The sections and keys of Setup.Cfg, which Setup reads, the uninstaller reads from its copy
// (uninstall.cfg) and writes AppPath into, and the kit checker judges. The profile functions
// match them without regard to letter case; the checker's findings name them as spelled here.

#include <string>
#include <utility>

namespace kit {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kIconsSection[] = "Icons";  // Target=Name, one line a shortcut
inline constexpr char kUnRegistrySection[] = "UnRegistry";

// [Settings]
inline constexpr char kAppNameKey[] = "AppName";
inline constexpr char kVersionKey[] = "Version";
inline constexpr char kInstallPathKey[] = "InstallPath";
inline constexpr char kZipNameKey[] = "ZipName";
inline constexpr char kRegFileKey[] = "RegFile";
inline constexpr char kReadMeKey[] = "ReadMe";
inline constexpr char kDontReplaceKey[] = "DontReplace";
inline constexpr char kDontReplace2Key[] = "DontReplace2";
inline constexpr char kCopySetupKey[] = "CopySetup";
inline constexpr char kPublisherKey[] = "Publisher";  // optional: the uninstall entry's Publisher
inline constexpr char kAppPathKey[] = "AppPath";  // written by the uninstaller's relay run

// [UnRegistry]: the one registry value the uninstaller deletes.
inline constexpr char kRootKeyKey[] = "RootKey";
inline constexpr char kOpenKeyKey[] = "OpenKey";
inline constexpr char kKeyValueKey[] = "KeyValue";

// The two values RootKey may take, compared with their letter case.
inline constexpr char kCurrentUserRoot[] = "HKEY_CURRENT_USER";
inline constexpr char kLocalMachineRoot[] = "HKEY_LOCAL_MACHINE";

// Every key of [Settings] that Setup or the uninstaller reads.
inline constexpr const char* kSettingsKeys[] = {
    kAppNameKey,  kVersionKey,     kInstallPathKey,  kZipNameKey,   kRegFileKey,
    kReadMeKey,   kDontReplaceKey, kDontReplace2Key, kCopySetupKey, kAppPathKey,
    kPublisherKey};

// Splits an entry at its first "=": {text before, text after}. No "=" gives {entry, ""}.
// Setup, the uninstaller and the kit checker split [Icons] lines Target=Name so.
inline std::pair<std::string, std::string> SplitEntry(const std::string& entry) {
  size_t equals = entry.find('=');
  if (equals == std::string::npos) return {entry, ""};
  return {entry.substr(0, equals), entry.substr(equals + 1)};
}

}  // namespace kit
