/*
 * Takes the install folder's lock shared and turns its state into a refusal text. The lock goes
 * back to the caller in every state, so RunInstallProcedure tells success by the text being empty,
 * not by the object.
 */
#include "setup/InstallLock.h"

#include "kit/KitFiles.h"
#include "winlib/Wide.h"

winlib::FolderLock LockForInstalling(const std::string& appName, const std::string& installDir,
                                     std::string* refusal) {
  using winlib::FolderLock;
  FolderLock lock = FolderLock::Take(winlib::ToWide(installDir), winlib::ToWide(kit::kInstallLock),
                                     FolderLock::Kind::Shared);
  switch (lock.state()) {
    case FolderLock::State::Held:
      // The caller tests this text, so anything left in it would stop the run although the lock is
      // held.
      refusal->clear();
      break;
    case FolderLock::State::Busy:
      *refusal = appName + " is being uninstalled from " + installDir +
                 " on another workstation. Install it again when the uninstallation has finished.";
      break;
    // Problem() may be empty here, and the text then says that the folder is gone.
    case FolderLock::State::NoFolder:
    case FolderLock::State::Failed:
      // Without the lock a removal elsewhere could take the files from under this run.
      *refusal = "Setup cannot install into " + installDir +
                 ", as it cannot show the other workstations that an installation is running there: " +
                 (lock.Problem().empty() ? "the folder is gone." : lock.Problem());
      break;
  }
  return lock;
}
