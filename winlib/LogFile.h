#pragma once
// The log of an unattended run of either program: UTF-8 text, one line per step, each beginning
// with the local time. It is a file the programs write, so it is written as every file of ours
// is: made new under a name of its own in the folder that was checked, then given the log's
// name by a rename through its handle, which replaces whatever entry holds that name (a link
// included) and never writes through it.

#include <memory>
#include <string>

#include <windows.h>

#include "winlib/Owner.h"

namespace winlib {

class TLogFile {
 public:
  // A log that writes nothing: none was asked for.
  TLogFile() = default;

  // The log at Path (made full against the current folder), or nothing, with the reason in
  // Error ("The log <path> cannot be written: <why>."). Refused when the folder that would
  // hold it is Refused or lies inside it, compared by what the folders are on disk and not by
  // their text; What names that folder in the reason ("the kit folder"). An existing file of
  // that name is replaced as a whole.
  static std::unique_ptr<TLogFile> Open(const std::string& path, const std::string& refused,
                                        const std::string& what, std::string* error);
  // A log on a file handle that another process opened and handed down.
  static std::unique_ptr<TLogFile> OnHandle(HANDLE file);

  // Writes "hh:mm:ss.mmm " + Text (ANSI) + "\r\n", converted to UTF-8. A line that cannot be
  // written is lost; the run goes on.
  void Line(const std::string& text);

  HANDLE Handle() const { return file_.get(); }

 private:
  explicit TLogFile(FileHandle file) : file_(std::move(file)) {}
  FileHandle file_;
};

}  // namespace winlib
