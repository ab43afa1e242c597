#include "uninstall/MovedProgram.h"

#include "winlib/Error.h"
#include "winlib/InFolder.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/Wide.h"
#include "winlib/Writing.h"

MovedProgram::MovedProgram(const std::string& own, HANDLE relay, const std::wstring& name)
    : own_(own), folder_(winlib::FolderOfFile(own)) {
  try {
    folderId_ = winlib::WriteFolder(winlib::ToWide(folder_)).Identity();
  } catch (const winlib::Error& e) {
    problem_ = e.what();
    return;
  }
  // Sharing everything: the loader holds the running program's file open as well.
  file_.reset(::CreateFileW(winlib::ToWide(own_).c_str(),
                            DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file_) {
    problem_ = winlib::CallFailed("CreateFileW", own_, ::GetLastError());
    return;
  }
  NTSTATUS status = winlib::RenameInFolder(file_.get(), relay, name, false);
  if (status < 0) {
    problem_ = winlib::CallFailed("NtSetInformationFile", own_, winlib::DosErrorOf(status));
    file_.reset();
    return;
  }
  moved_ = true;
}

std::string MovedProgram::PutBack() {
  if (!moved_ || !winlib::DirectoryExists(folder_)) return {};
  try {
    winlib::WriteFolder folder(winlib::ToWide(folder_));
    if (!(folder.Identity() == folderId_)) {
      return folder_ + " is another folder than the one the uninstaller was moved from";
    }
    std::wstring name = winlib::ToWide(own_.substr(folder_.size()));
    NTSTATUS status = winlib::RenameInFolder(file_.get(), folder.Handle(), name, false);
    if (status < 0) {
      return winlib::CallFailed("NtSetInformationFile", own_, winlib::DosErrorOf(status));
    }
  } catch (const winlib::Error& e) {
    return e.what();
  }
  moved_ = false;
  return {};
}
