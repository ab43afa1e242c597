#pragma once
// The uninstaller's three modes and the choice between them. The program is one straight
// sequence of steps; RunUninstaller is all its entry point calls.

#include <string>

enum class Mode { Removal, Relay, NoConfiguration };

// By the files in Folder (which ends with "\"): "uninstall.cfg" means removal mode, else
// "setup.Cfg" relay mode, else no-configuration mode. Only a file counts, not a folder of
// that name; file names are compared without regard to case by the system.
Mode ChooseMode(const std::string& folder);

// Records AppPath in the own folder's setup.cfg, removes the folders earlier runs left in the
// temporary folder, copies the program and that file into a new folder of its own there,
// open to this run's user alone (see FolderSecurity.h), as uninstall.exe and uninstall.cfg,
// and starts that copy without waiting (unattended: waits for it, StartRemovalCopy), returning
// the exit code. Raises "Unable to write to <file>" before anything is copied when the record
// cannot be written.
int RelayMode(const std::string& ownFolder);

// Arranges for its own folder to be removed at the next restart when it is a relay folder,
// removes the [UnRegistry] value, the uninstall entry and the program group. Then, for an
// AppPath that FolderToDelete allows and whose lock it can hold (RemovalLock.h: no installation
// into it runs on any workstation), asks whether the whole install folder goes and deletes
// it or the [Icons] targets only; for one it refuses, asks nothing and deletes nothing in it.
// A removal of the whole folder that takes more than a moment shows a progress window
// (RemovalProgress.h), whose Cancel stops it.
// When the folder was refused or not all of it could be removed, a box captioned "Uninstall"
// says so before the closing message. Unattended, no question is asked (Yes), no progress
// window shows and the boxes' texts go to the log (Tell); returns RemovalExitCode.
int RemovalMode(const std::string& ownFolder);

// Tells the user the file may be deleted.
void NoConfigurationMode();

// Chooses and runs the mode for the own folder. Returns the exit code: 0, or 1 after an
// error that no step handles, which is then shown in a box titled "Application Error";
// unattended (Unattended.h), the outcome's code, the error logged instead.
int RunUninstaller();
