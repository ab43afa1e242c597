#pragma once
// The installer's place in the shell: the program group folder in the Start menu with one
// shortcut per [Icons] entry, and the uninstall entry by which the system lists the
// application as removable. The uninstaller finds both again by AppName.

#include <string>

#include "guards/Guards.h"
#include "guards/ProtectedFolders.h"
#include "winlib/ShellFolders.h"

// Why the shell step must not run for this Programs folder and AppName, as the text of the
// box that says so, or empty when it may. It refuses what the uninstaller would refuse to
// remove again: an AppName that is empty, holds "\" or "/", is made of dots, or is not a name
// Windows allows (AppNameProblem), and a program group folder that FolderToDelete refuses
// against ProtectedFolders() (a folder Windows or a user keeps, or one holding such a folder,
// or a link). An empty Programs folder is no refusal (ShortcutsSkipped). Kept is the set the
// group is judged against.
std::string ShellEntriesRefusal(const std::wstring& programsFolder, const std::string& appName,
                                const guards::ProtectedSet& kept = guards::ProtectedFolders());

// Why no shortcuts can be made although the uninstall entry can: the Programs folder is empty
// or not a full path, so there is no program group folder the uninstaller would find again.
// Empty when there is a group folder.
std::string ShortcutsSkipped(const std::wstring& programsFolder, const std::string& appName);

// Reads SetupSettings.AppName, InstallDir and SourceDir; COM must be initialised on this thread.
// When ShellEntriesRefusal refuses, shows its text in a plain box, makes nothing and returns
// false. When ShortcutsSkipped says why, shows that and makes no shortcuts; else creates the
// group folder Programs + "\" + AppName (one level; failure ignored) and calls
// CreateShellLink(InstallDir + Target, Name, "", group folder) for each [Icons] entry of
// SourceDir + "Setup.Cfg" in list order (an entry whose Name is not one acceptable
// name, ShortcutNameProblem, is passed over: a Name with "\" would need a subfolder of the
// group, which is not made, and no shortcut lands outside the group; so is one whose Target
// the uninstaller would refuse, IconTargetPath). Then writes the uninstall entry
// into kit::UninstallEntryKeyFor(AppName), created when missing (WriteUninstallEntry:
// "DisplayName" = AppName and "UninstallString" = the quoted InstallDir + "Uninstall.Exe"
// first, then the values the list of programs reads; its size comes once the passes have
// run); other values there are kept; and returns true.
// Catches nothing: an error from the Programs lookup, from CreateShellLink or
// "Failed to set data for 'DisplayName'" when the key cannot be opened ends the routine at that
// step, with what was made before left in place.
bool InstallShellEntries();
// The same with the Programs folder as read before: an installation reads the value once, when
// OK is pressed, widens it then, and judges and makes the same group against the folders
// collected then.
bool InstallShellEntries(const std::wstring& programs,
                         const guards::ProtectedSet& kept = guards::ProtectedFolders());
