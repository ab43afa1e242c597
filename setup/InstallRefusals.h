#pragma once
// What OK refuses before anything is written, each as the text of the "Setup" box that says
// so (empty when there is nothing to refuse): whatever the uninstaller could not undo again
// is not made. Judged on the text first, then on what the disk holds; nothing here writes.

#include <string>

#include "guards/Guards.h"
#include "setup/SetupSettings.h"

// The kit's files that Setup reads by path through the ANSI calls (Setup.Cfg, UNZDLL.DLL, the
// archives, RegFile, ReadMe, the copy of the configuration), when one of them is longer than those
// calls take (kit/PathLength.h): those calls would find no file there, and the user would be
// told it is missing. Comes before anything else is asked of the kit.
std::string KitPathRefusal(const TSetupSettings& settings);

// RegFile and ReadMe, when set, are names of files in the kit folder (KitFileNameProblem):
// a path there would copy a file over one outside the install folder.
std::string KitFileRefusal(const TSetupSettings& settings);

// DontReplace and DontReplace2, when set, name a folder after their archive that the pass
// tests, makes or fills: it must be the install folder itself or one name inside it
// (kit::DataPass::Refusal). ".. .zip" would make and fill the install folder's parent.
// Judged on the text, so also with "network", which runs the passes as well.
std::string DataPassRefusal(const TSetupSettings& settings);

// The install folder (a full path ending with "\"): its text by the name rules, short enough
// that its Uninstall.Exe is a path the ANSI calls take, the drive or
// share it is on must exist, and the uninstaller's own guards (FolderToInstall against
// Kept) must let it go again.
std::string InstallFolderRefusal(const std::string& installDir, const guards::ProtectedSet& kept);

// The main archive must hold Uninstall.Exe at its top, which the uninstall entry runs. An
// archive whose directory cannot be read is no refusal here: its extraction says why.
std::string UninstallerRefusal(const std::string& zipFile);

// Every [Icons] target of the profile Config, judged as the uninstaller judges it when it
// deletes the targets (IconTargetPath below InstallDir): one it would refuse, Setup refuses
// to make a shortcut to.
std::string IconTargetRefusal(const std::string& config, const std::string& installDir);
