#pragma once
// TExInifile: the uninstaller's profile file. It is TIniFile with one addition, Flush, which
// makes the system write its cached copy of the file to disk; relay mode needs the recorded
// AppPath on disk before it copies the file.

#include "winlib/IniFile.h"

class TExInifile : public winlib::TIniFile {
 public:
  using winlib::TIniFile::TIniFile;

  // Names at most the first 255 characters of the file name to the system, so a longer name
  // flushes nothing. Never fails visibly.
  void Flush();
};
