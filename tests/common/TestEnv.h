#pragma once
// Fixture helpers for the Windows tests: a fresh folder per test, unique registry key names,
// small file helpers, and where the build put the programs under test.

#include <windows.h>

#include <string>

#include "windriver/Inspect.h"

namespace testenv {

// The folder of the running test program, with a trailing "\": the build's bin folder,
// which also holds Setup.exe, Uninstall.exe and UNZDLL.DLL.
std::string BinDir();

// A folder made fresh for one test below the system's temporary folder and removed with
// everything in it when the object goes. Path() has no trailing "\".
class TempDir {
 public:
  explicit TempDir(const std::string& label = "t");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// A name no other test or run uses, for registry keys and folders: prefix + pid + counter.
std::string UniqueName(const std::string& prefix);

// TEMP and TMP of this process, and so of the programs it starts (GetTempPathA reads them),
// for the life of the object.
class TempVariables {
 public:
  explicit TempVariables(const std::string& folder);
  ~TempVariables();
  TempVariables(const TempVariables&) = delete;
  TempVariables& operator=(const TempVariables&) = delete;

 private:
  std::string oldTemp_, oldTmp_;
  bool hadTemp_ = false, hadTmp_ = false;
};

// A drive letter, as "Q:", that names no drive in this prefix: a drive that does not exist.
std::string FreeDrive();

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
using driver::FileExists;    // a file, not a folder
using driver::FolderExists;  // a folder
void MakeFolders(const std::string& path);   // with every missing parent
// Folder with everything in it; no error if absent. Links are left where they are (see
// FolderLink.h), and what they lead to is not touched.
void RemoveTree(const std::string& path);

}  // namespace testenv
