#pragma once
// Why Setup refuses a kit when OK is pressed, each as the clause that says so: Setup's box
// shows it after "Nothing was installed: " and the kit checker's plan shows it as it is, so
// the plan names what the box will. Portable, for the native checker too.

#include <string>

namespace kit {

// RegFile or ReadMe (Key) set to Name, which NameProblem (KitFileNameProblem) refuses.
std::string KitFileNameRefused(const char* key, const std::string& name, const char* nameProblem);

// The install folder InstallDir, which cannot be made for Reason.
std::string InstallFolderCannotBeMade(const std::string& installDir, const std::string& reason);

// The main archive Archive, which holds no Uninstall.Exe at its top.
std::string NoUninstallerAtTop(const std::string& archive);

// The [Icons] target Target, which is not a file inside the install folder for Reason.
std::string IconTargetRefused(const std::string& target, const std::string& reason);

}  // namespace kit
