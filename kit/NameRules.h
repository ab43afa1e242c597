#pragma once
// Whether a configured name can be taken as Windows takes it, judged on the text alone before
// anything is resolved: a wildcard would be expanded by the shell, a device name opens a
// device, a ":" after the drive names a stream, and ".." leads out. A trailing dot or blank
// is accepted and read as Windows reads it, dropped ("Acme Inc." names the folder "Acme Inc"),
// so the rest must still be a name ("CON." is the device CON). Portable (no Windows headers), so the kit checker applies the same rules as the
// programs; the rule for one name is the one the archive engine judges entry names by
// (pathtext/WindowsName.h), so entry names and configured names are judged alike. Each function returns nullptr when the text is
// acceptable, else a short reason. The rules look only at ASCII (separators, dots, device
// names, reserved characters), so the wide forms, for text already widened where it was read,
// are the same rules over the other character type: one verdict and one reason for both.

#include <string_view>

namespace kit {

// AppName, which names one folder inside the Programs folder and one key below the Uninstall
// key: not empty, no "\" or "/", not made of dots and blanks only, and one acceptable name.
// The reason is said of the name, to follow it in a sentence: "is a device name".
const char* AppNameProblem(std::string_view appName);
const char* AppNameProblem(std::wstring_view appName);

// A file of the kit folder named in Setup.Cfg (RegFile, ReadMe), which Setup copies into the
// install folder under the same name or opens from the kit folder: a name, not a path, so it
// can lead neither out of the kit folder nor out of the install folder. The rule of AppName:
// not empty, no "\" or "/", not made of dots and blanks only, one acceptable name (so no
// drive, stream or device either). The reason is said of the name, as AppNameProblem's.
const char* KitFileNameProblem(std::string_view name);

// A folder that a data pass names after its archive, directly inside the install folder:
// empty text is the install folder itself and is accepted; any other text must be one name by
// the rule of AppName, as Windows reads it (".. " is "..", "CON" the device). The reason is
// said of the name, as AppNameProblem's.
const char* DataFolderNameProblem(std::string_view name);

// A shortcut's Name in [Icons], which names the file Name + ".lnk" in the program group: one
// name by the rule of AppName. A Name with "\" or "/" names a subfolder of the group, which
// Setup does not make, so that shortcut is not saved; one that fails otherwise would leave
// the group or name a stream or a device. The reason is said of the name, as AppNameProblem's.
const char* ShortcutNameProblem(std::string_view name);

// A folder given as a full path (AppPath): a drive letter, ":" and "\" (or "/"), or a UNC path
// \\server\share, then names separated by "\" or "/" each of which is acceptable; one
// trailing separator is allowed. "." parts are accepted (the folder they stand in); ".." parts,
// parts made of dots and blanks only and empty parts are refused. The
// reason is a clause of its own: "a name in it holds a wildcard".
const char* FolderPathProblem(std::string_view path);
const char* FolderPathProblem(std::wstring_view path);

// A file named relative to a folder ([Icons] targets): not empty, not rooted, no drive
// letter, names separated by "\" or "/" each of which is acceptable, not ending with a
// separator or a "." part (either names a folder).
const char* RelativePathProblem(std::string_view path);
const char* RelativePathProblem(std::wstring_view path);

// Name as Windows reads it: trailing dots and blanks dropped ("Acme Inc." is "Acme Inc");
// "." and ".." stay as they are. May be empty (for " " or "...").
std::string_view NameAsWindowsReadsIt(std::string_view name);
std::wstring_view NameAsWindowsReadsIt(std::wstring_view name);

// When AppName, read as Windows reads it and without regard to letter case, is the name of a
// folder that the shell keeps inside every user's Programs folder (Startup, Administrative
// Tools): that folder's name; else nullptr. Setup and the uninstaller judge the program group
// by what it is on disk (Guards.h), on the workstation; this is what the kit checker, which
// sees no workstation, can say ahead of them.
const char* ShellKeptGroup(std::string_view appName);

}  // namespace kit
