#include "uninstall/RemovalLock.h"

#include "kit/KitFiles.h"
#include "winlib/Wide.h"

winlib::FolderLock LockForRemoval(const std::string& appName, const std::wstring& folder,
                                  std::string* refusal) {
  using winlib::FolderLock;
  FolderLock lock =
      FolderLock::Take(folder, winlib::ToWide(kit::kInstallLock), FolderLock::Kind::Exclusive);
  refusal->clear();
  if (lock.state() == FolderLock::State::Busy) {
    *refusal = (appName.empty() ? std::string("the application") : appName) +
               " is being installed on another workstation. Run " + kit::kUninstallExe +
               " in that folder again when the installation has finished";
  } else if (lock.state() == FolderLock::State::Failed) {
    std::string problem = lock.Problem();
    if (!problem.empty() && problem.back() == '.') problem.pop_back();  // the box ends the sentence
    *refusal = "whether it is being installed on another workstation cannot be told: " + problem;
  }
  return lock;
}

FolderRemoval DeleteLockedFolder(const std::wstring& path, winlib::FolderLock& lock,
                                 winlib::DeletionProgress* progress) {
  FolderRemoval removal = DeleteFolder(path, progress);
  lock.Release();
  // What the lock file kept is the folder alone, one entry; with no lock file held, after a
  // cancel or with more left, the first removal's report is the last word.
  if (lock.state() != winlib::FolderLock::State::Held || removal.cancelled ||
      removal.remaining != 1) {
    return removal;
  }
  return DeleteFolder(path, progress);
}
