#pragma once
// The log of an unattended installation: UTF-8 text, one line per step, each beginning with the
// local time. It is a file Setup writes, so it is written as every file of ours is: made new
// under a name of its own in the folder that was checked, then given the log's name by a
// rename through its handle, which replaces whatever entry holds that name (a link included)
// and never writes through it.

#include <memory>
#include <string>

#include "winlib/Owner.h"

class TSetupLog {
 public:
  // A log that writes nothing: no /log= was given.
  TSetupLog() = default;

  // The log at Path (made full against the current folder), or nothing, with the reason in
  // Error ("The log <path> cannot be written: <why>."). Refused when the folder that would
  // hold it is the kit folder KitFolder or lies inside it, compared by what the folders are on
  // disk and not by their text: a kit is read-only media or a share that every workstation
  // reads. An existing file of that name is replaced as a whole.
  static std::unique_ptr<TSetupLog> Open(const std::string& path, const std::string& kitFolder,
                                         std::string* error);

  // Writes "hh:mm:ss.mmm " + Text (ANSI) + "\r\n", converted to UTF-8. A line that cannot be
  // written is lost; the installation goes on.
  void Line(const std::string& text);

 private:
  explicit TSetupLog(winlib::FileHandle file) : file_(std::move(file)) {}
  winlib::FileHandle file_;
};
