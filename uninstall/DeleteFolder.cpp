#include "uninstall/DeleteFolder.h"

#include "guards/Guards.h"
#include "guards/ProtectedFolders.h"
#include "winlib/Deletion.h"

FolderRemoval DeleteFolder(const std::wstring& Path, winlib::DeletionProgress* progress) {
  FolderRemoval result;
  if (Path.empty()) return result;
  guards::FolderVerdict verdict = guards::FolderToDelete(Path, guards::ProtectedFolders());
  if (!verdict.allowed()) {
    result.refusal = verdict.refusal;
    return result;
  }
  winlib::DeletionReport report = winlib::DeleteTree(verdict.folder, progress);
  result.remaining = report.remaining;
  result.firstRemaining = report.firstRemaining;
  result.firstReason = report.firstReason;
  result.cancelled = report.cancelled;
  return result;
}

bool DeleteFileItself(const std::wstring& path) { return winlib::DeleteOneFile(path).removed == 1; }
