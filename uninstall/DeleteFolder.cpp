#include "uninstall/DeleteFolder.h"

#include "guards/Guards.h"
#include "guards/ProtectedFolders.h"
#include "winlib/Deletion.h"
#include "winlib/Wide.h"

FolderRemoval DeleteFolder(const std::string& Path, winlib::DeletionProgress* progress) {
  FolderRemoval result;
  if (Path.empty()) return result;
  guards::FolderVerdict verdict = guards::FolderToDelete(Path, guards::ProtectedFolders());
  if (!verdict.allowed()) {
    result.refusal = verdict.refusal;
    return result;
  }
  winlib::DeletionReport report = winlib::DeleteTree(winlib::ToWide(verdict.folder), progress);
  result.remaining = report.remaining;
  result.firstRemaining = winlib::FromWide(report.firstRemaining);
  result.firstReason = report.firstReason;
  result.cancelled = report.cancelled;
  return result;
}

bool DeleteFileItself(const std::string& path) {
  return winlib::DeleteOneFile(winlib::ToWide(path)).removed == 1;
}
