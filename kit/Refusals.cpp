/*
 * Joins fixed wording with the caller's names and reasons into lower-case clauses with no full
 * stop, ready to follow a prefix; nothing is checked here.
 */
#include "kit/Refusals.h"

#include "kit/KitFiles.h"

namespace kit {

std::string KitFileNameRefused(const char* key, const std::string& name, const char* nameProblem) {
  // nameProblem must not be null, so call this only once KitFileNameProblem has given a reason.
  return "the " + std::string(key) + " setting \"" + name + "\" " + nameProblem +
         ", so it is not the name of a file in the kit folder";
}

std::string InstallFolderCannotBeMade(const std::string& installDir, const std::string& reason) {
  return "the install folder " + installDir + " cannot be made: " + reason;
}

std::string NoUninstallerAtTop(const std::string& archive) {
  return "the main archive " + archive + " holds no " + kUninstallExe + " at its top";
}

std::string IconTargetRefused(const std::string& target, const std::string& reason) {
  return "the [Icons] target \"" + target + "\" is not a file inside the install folder: " + reason;
}

}  // namespace kit
