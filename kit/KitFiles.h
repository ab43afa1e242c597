#pragma once
// The names of the files a kit holds and an installation makes, which Setup, the uninstaller
// and the kit checker find each other's files by. Windows compares file names without regard
// to letter case, so any spelling opens the same file; where a name is shown to the user or
// given to a file a program creates, its spelling is the one below.

namespace kit {

// The kit's configuration, in the source folder; the checker's findings name it so.
inline constexpr char kSetupCfg[] = "Setup.Cfg";

// The copy of Setup.Cfg that Setup writes into the install folder, made under this name.
inline constexpr char kInstalledSetupCfg[] = "setup.cfg";
// The same file as the uninstaller names it when it writes AppPath there: its "Unable to
// write to" box shows this spelling.
inline constexpr char kInstalledSetupCfgToWrite[] = "setup.Cfg";

// The uninstaller's configuration, beside its temporary copy: the copy of setup.cfg it takes
// along under this name.
inline constexpr char kUninstallCfg[] = "uninstall.cfg";

// The archive library Setup loads from its own folder.
inline constexpr char kUnzDll[] = "UNZDLL.DLL";

// The uninstaller, at the top of the main archive; the uninstall entry's command names it so.
inline constexpr char kUninstallExe[] = "Uninstall.Exe";

// The file in the install folder whose byte-range lock every running Setup holds shared and a
// removal of the folder holds exclusively (winlib/FolderLock.h), so that each workstation
// sharing the folder sees the others at work. Setup makes it and leaves it; the uninstaller's
// complete removal takes it with the rest.
inline constexpr char kInstallLock[] = "install.lck";

}  // namespace kit
