#include "winlib/LogFile.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "pathtext/PathText.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/HandleDeletion.h"
#include "winlib/InFolder.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"
#include "winlib/Writing.h"

namespace winlib {
namespace {

// The identity of the folder Path as the system reaches it, links followed.
std::optional<FileIdentity> FolderIdentity(const std::string& path) {
  return IdentityOf(ToWide(path), /*followLink=*/true);
}

// Whether Folder or any folder above it is the folder Kept. Each is opened for itself, so a
// spelling in another letter case, an 8.3 name or a link to that folder is found as well.
bool Inside(const std::string& folder, const FileIdentity& kept) {
  std::string at = folder;
  for (;;) {
    if (FolderIdentity(at) == kept) return true;
    std::string parent = pathtext::FolderAbove(at);
    if (parent == at || parent.empty()) return false;
    at = parent;
  }
}

}  // namespace

std::unique_ptr<TLogFile> TLogFile::Open(const std::string& path, const std::string& refusedFolder,
                                         const std::string& what, std::string* error) {
  std::string full = FullPathName(path).value_or(path);
  auto refused = [&](const std::string& why) {
    *error = "The log " + full + " cannot be written: " + why + ".";
    return nullptr;
  };
  size_t cut = full.find_last_of('\\');
  if (cut == std::string::npos || cut + 1 == full.size()) return refused("it names no file");
  const std::string folder = full.substr(0, cut + 1);
  const std::wstring name = ToWide(full.substr(cut + 1));

  // The folder is opened and checked once, as every file of ours is written: held without
  // delete sharing while the log is made and renamed in it, relative to its handle.
  std::optional<WriteFolder> held;
  try {
    held.emplace(ToWide(folder));
  } catch (const Error& failure) {
    return refused(failure.what());
  }
  std::optional<FileIdentity> kept = FolderIdentity(refusedFolder);
  if (!kept) return refused(what + " " + refusedFolder + " cannot be opened to compare");
  if (held->Identity() == *kept || Inside(folder, *kept)) {
    return refused("it would be inside " + what + " " + refusedFolder);
  }

  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char temp[64];
    std::snprintf(temp, sizeof temp, "~log-%lu-%u.tmp", ::GetCurrentProcessId(), attempt);
    const std::string tempPath = folder + temp;
    // DELETE lets the rename go through this handle; others may read the log while it grows.
    FileHandle file;
    NTSTATUS status = OpenInFolder(held->Handle(), ToWide(temp), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                   FILE_CREATE, FILE_NON_DIRECTORY_FILE, &file);
    if (status == kNameCollision) continue;
    if (status < 0) return refused(CallFailed("NtCreateFile", tempPath, DosErrorOf(status)));
    // The log takes its name at once, replacing the entry that held it (a link too), and
    // is then written as the run goes.
    status = RenameInFolder(file.get(), held->Handle(), name, true);
    if (status < 0) {
      DeleteThroughHandle(file.get(), FILE_ATTRIBUTE_NORMAL);
      return refused(CallFailed("NtSetInformationFile", full, DosErrorOf(status)));
    }
    return std::unique_ptr<TLogFile>(new TLogFile(std::move(file)));
  }
  return refused("no temporary name is free in " + folder);
}

std::unique_ptr<TLogFile> TLogFile::OnHandle(HANDLE file) {
  return std::unique_ptr<TLogFile>(new TLogFile(FileHandle(file)));
}

void TLogFile::Line(const std::string& text) {
  if (!file_) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  // A box's text may hold line breaks; the log keeps one line per step.
  std::string flat = text;
  for (char& c : flat) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string line = stamp + FromWide(ToWide(flat), CP_UTF8) + "\r\n";
  DWORD written = 0;
  ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace winlib
