#pragma once
// What the end-to-end tests of the install procedure stand on: a source folder made for one
// test (a copy of the built Setup.exe and UNZDLL.DLL, a Setup.Cfg, archives built in the test),
// a unique application name so that the uninstall entry and the program group are the test's
// own, a Programs folder of the test's own, and helpers that work Setup.exe's windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "windriver/WindowDriver.h"

namespace installtest {

using testenv::DeleteKeyTree;
using testenv::KeyExists;
using testenv::ProgramsValue;
using testenv::SetValue;
using testenv::StringValue;
using testenv::TempVariables;
using testenv::ValueExists;

inline const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline const std::string kComplete = " files extracted.  Installation Complete.";

// Archive contents: entry name -> data. Names ending in "/" are folders.
using Entries = std::map<std::string, std::string>;

// One source folder. Tests change the public fields, then call Write(), then Start().
struct InstallKit {
  InstallKit();
  ~InstallKit();

  testenv::TempDir root{"inst"};
  std::string appName = testenv::UniqueName("InApp");
  std::string source = root / "source";
  std::string elsewhere = root / "elsewhere";  // the current folder Setup.exe starts in
  std::string programs = root / "Programs";
  std::string installDir = root / "Apps\\Books";  // typed into the window, no trailing "\"
  std::string dataKey = "Software\\WorkstationSetupTests\\" + testenv::UniqueName("data");

  // Setup.Cfg [Settings]; an empty field is left out of the file.
  std::string installPath;  // below the program-files folder, for a test that keeps Setup's proposal
  std::string version = "1.0";
  std::string publisher;
  std::string zipName = "Books.zip";
  std::string regFile = "Books.reg";
  std::string readMe;
  std::string dontReplace;
  std::string dontReplace2;
  std::vector<std::string> icons = {"Books.exe=Books", "Help\\Books.txt=Books Help"};
  bool withUnzDll = true;
  std::string unzDll = "UNZDLL.DLL";  // the build's library put in the kit, below its bin folder

  // Archives written into the source folder by name (the main one under zipName).
  std::map<std::string, Entries> archives = {
      {"Books.zip",
       {{"Books.exe", "books program"}, {"Help/Books.txt", "books help"},
        {"Uninstall.exe", "uninstaller"}}}};
  // Entry times per archive; the builder's default when absent.
  std::map<std::string, int> archiveYear;
  // Archives written byte for byte instead of from Archives (damaged or not a ZIP at all).
  std::map<std::string, std::string> rawArchives;

  ProgramsValue programsValue;
  // The value Windows' shell writes Shell Folders' Programs from when Setup asks it for the
  // folders it keeps: pointed at the test's Programs folder too, so that the rewrite keeps it.
  testenv::SavedValue userProgramsValue{
      HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
      "Programs"};

  std::string Config() const;
  void Write();
  // Writes the archives again, for a kit repaired while Setup.exe runs from it.
  void WriteArchives() const;
  void PutUnzDll() const;
  std::string Group() const { return programs + "\\" + appName; }
  std::string EntryKey() const { return kUninstallKey + appName; }
  std::string Dir() const { return installDir + "\\"; }  // InstallDir as the installer forms it

  // Starts the source folder's Setup.exe with Arguments, in Folder (elsewhere when empty).
  driver::Process Start(const std::string& arguments = "", const std::string& folder = "") const;
  // The install-folder window of Process.
  driver::Window Form(const driver::Process& process) const;
};

// Types Folder into the window's edit box and presses OK.
void TypeAndPressOk(const driver::Window& form, const std::string& folder);
// Waits for the confirmation, checks its buttons, keeps a screenshot when asked, presses
// Button and returns the text it showed (empty when it did not come).
std::string Confirm(const driver::Process& process, const std::string& button,
                    const std::string& screenshot = "");
// Answers every box captioned "Setup" that Process shows with OK, and returns their texts in
// order. The Expected boxes are waited for as long as a window is (a loaded machine may take
// seconds to show one); after them, a further box is looked for until the process ends or
// Quiet passes without one, which only a box that should not come is. A screenshot of the
// first box is kept under Screenshot when given.
std::vector<std::string> AnswerMessages(const driver::Process& process,
                                        const std::string& screenshot = "",
                                        driver::milliseconds quiet = driver::milliseconds{2500},
                                        std::size_t expected = 1);
// One whole installation into kit.installDir: start, type, OK, confirm OK, answer the boxes.
// Returns the box texts; Setup.exe has ended when it returns (its exit code in ExitCode).
std::vector<std::string> InstallAll(const InstallKit& kit, const std::string& arguments,
                                    DWORD* exitCode, const std::string& screenshotPrefix = "");

// Runs Command (an uninstall entry's) from kit.elsewhere with a temporary folder of the kit's
// own and waits for the program it starts to hand over to its relay copy.
void StartUninstaller(const InstallKit& kit, const std::string& command);

}  // namespace installtest
