#pragma once
// The one way the programs write a file. Opening an existing name for writing writes through
// it: into what a symbolic link leads to, into every other name of a hard link. So nothing here
// opens an existing name to write: the folder is opened once and checked to be the real folder
// its path names, a new file is made in it under a temporary name (exclusively, relative to the
// folder's handle), written and flushed, and then renamed relative to that handle over the
// final name, which replaces the entry itself and leaves whatever it led to as it was. A file
// that is not finished is deleted through its own handle. Every failure raises Error, with the
// call, its argument and the system's text.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"

namespace winlib {

// A folder opened and checked once to write into: the real folder its path names, not a link
// nor what a link leads to (ancestors may be links: only the folder itself is judged). It is
// held open without sharing deletion for the life of the object, so that Windows refuses to
// rename it away and put another in its place meanwhile.
class WriteFolder {
 public:
  // Opens Path (a full path; a trailing "\" is allowed). Raises "CreateFileW(<path>): <text>"
  // when it cannot be opened, and "<path> is a link to another place, not a folder of its own"
  // or "... is not a folder" when it is not one to write into.
  explicit WriteFolder(const std::wstring& path);

  // The path as given, without a trailing "\" (but "C:\" keeps it).
  const std::wstring& Path() const { return path_; }
  HANDLE Handle() const { return handle_.get(); }
  const FileIdentity& Identity() const { return identity_; }
  // Path, "\" and Name, as the user is shown it.
  std::wstring Below(const std::wstring& name) const;

 private:
  std::wstring path_;
  FileHandle handle_;
  FileIdentity identity_;
};

// A file being written into a WriteFolder under a temporary name, which Commit replaces the
// entry Name with. Until then Name is untouched; a NewFile that goes without Commit deletes its
// temporary file through its handle.
class NewFile {
 public:
  // Makes the temporary file. Raises "<folder>\<name> is not the name of a file in <folder>"
  // unless Name is one entry's name (pathtext::IsEntryName), and
  // "NtCreateFile(<folder>\<name>): <text>" when the system refuses.
  NewFile(const WriteFolder& folder, const std::wstring& name);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Appends Bytes. Raises "WriteFile(<folder>\<name>): <text>".
  void Write(std::string_view bytes);
  // Gives the file the times and attributes in Basic (zero times stay as they are), as a copy
  // keeps its source's. Raises "SetFileInformationByHandle(<folder>\<name>): <text>".
  void Stamp(const FILE_BASIC_INFO& basic);

  // Flushes the file and renames it over Name. A folder in Name's place, or a read-only file,
  // refuses, as the rename on Windows does (and so as copying over them did): "Access denied".
  // Raises "FlushFileBuffers(...)" or "NtSetInformationFile(<folder>\<name>): <text>".
  void Commit();

  // For a writer that takes only a path (the profile functions): closes the file and returns
  // the temporary file's full path, for that writer to write the file by. Reclaim then opens
  // it again relative to the folder and checks that it is still the plain file of that name in
  // this folder, one name only; raises "<path> was replaced while it was written" when it is
  // not, and then leaves whatever is there alone. Nothing else may be called in between.
  std::wstring Lend();
  void Reclaim();

 private:
  const WriteFolder& folder_;
  std::wstring name_;      // the final name
  std::wstring temporary_; // the temporary file's name in the folder
  FileHandle file_;
};

// Bytes as the file Name of Folder, replacing the entry that has that name.
void WriteWholeFile(const WriteFolder& folder, const std::wstring& name, std::string_view bytes);

// A copy of the file Source (its bytes, last-write time and attributes, as CopyFile keeps
// them) as the file Name of Folder, replacing the entry that has that name. Source is read
// by its path. Raises as NewFile does, or "CreateFileW(<source>): <text>" / "ReadFile(...)".
void CopyIntoFolder(const std::wstring& source, const WriteFolder& folder, const std::wstring& name);
void CopyIntoFolder(const std::wstring& source, const std::wstring& folder, const std::wstring& name);

// The whole content of the file Path. Raises "CreateFileW(<path>): <text>" or "ReadFile(...)".
std::string ReadWholeFile(const std::wstring& path);

}  // namespace winlib
