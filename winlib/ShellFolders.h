#pragma once
// Where the shell keeps the folders both programs name: the current user's Start-menu
// Programs folder, which the installer puts the program group in and the uninstaller finds it
// by, and the program-files folder the install folder is proposed below. The key below which
// the system lists removable programs is the kit's (kit/InstallNames.h), as the checker
// names the uninstall entry too.

#include <string>

namespace winlib {

// Below HKEY_CURRENT_USER; its subkey "Shell Folders" holds the value "Programs".
inline constexpr const char* kExplorerKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";
// The Explorer key's subkeys, under either root, that name the shell's folders: Shell Folders
// each as a path, User Shell Folders as the user set it, which the shell writes the first from.
inline constexpr const char* kShellFoldersKey = "Shell Folders";
inline constexpr const char* kUserShellFoldersKey = "User Shell Folders";
// Below HKEY_LOCAL_MACHINE; holds ProgramFilesDir and, in each view of the registry, the
// other program-files and common-files folders.
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kProgramFilesDirValue = "ProgramFilesDir";

// The Programs folder as stored: REG_SZ or REG_EXPAND_SZ taken unexpanded, a trailing "\"
// kept. The Explorer key is opened with create semantics (the outcome is not looked at);
// "Shell Folders" is opened with full access or else for reading. Empty when the subkey or the
// value is absent. A value that is not text raises "Invalid data type for 'Programs'".
std::string ProgramsFolder();

// The same value read for reading only, never creating a key: empty when it is absent or not
// text. For callers that must go on whatever the value holds.
std::string ProgramsFolderIfText();

// ProgramFilesDir below kCurrentVersionKey as stored (REG_SZ or REG_EXPAND_SZ unexpanded),
// read in the process's own view. Empty when the key or the value is absent. A value that is
// not text raises "Invalid data type for 'ProgramFilesDir'".
std::string ProgramFilesDir();

}  // namespace winlib
