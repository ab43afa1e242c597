#pragma once
// What the end-to-end tests of Uninstall.exe stand on: an installed application made by the
// test (install folder with the uninstaller, setup.cfg and a few files; the uninstall entry;
// an [UnRegistry] value; a program group with a shortcut in a Programs folder of the test's
// own), a temporary folder of its own, and helpers to start the uninstaller and answer it.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "windriver/WindowDriver.h"

namespace uninstall_test {

inline const std::vector<std::string> kYesNo = {"Yes", "No"};
inline const std::vector<std::string> kOkCancel = {"OK", "Cancel"};

// The removal run's question about the install folder, written out as the user reads it.
inline std::string Question(const std::string& appPath) {
  return "Do you wish to completely uninstall the application in " + appPath +
         " including any user-created data?";
}

using testenv::DeleteKeyTree;
using testenv::KeyExists;
using testenv::ProgramsValue;
using testenv::SetValue;
using testenv::StringValue;
using testenv::TempVariables;
using testenv::ValueExists;

// Waits for the message box Caption, checks its text and buttons, keeps a screenshot when
// Screenshot is not empty, presses Button and returns the box's process (Process::Behind).
driver::Process Answer(const std::string& caption, const std::string& text,
                       const std::vector<std::string>& buttons, const std::string& button,
                       const std::string& screenshot = "");
// Answers the removal run's closing box and checks that the run then ends normally.
void Finish(const std::string& appName, const std::string& screenshot = "");

std::string ProfileString(const std::string& file, const std::string& section,
                          const std::string& key);
// The folders directly inside Folder.
std::vector<std::string> SubFolders(const std::string& folder);

inline const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// One installed application. Tests change the public fields they care about, then call
// Install(), then Start() or StartIn().
struct InstalledApp {
  InstalledApp();
  ~InstalledApp();

  testenv::TempDir root{"un"};
  std::string appName = testenv::UniqueName("UnApp");
  std::string appDir = root / "App";
  std::string programs = root / "Programs";
  std::string tempDir = root / "tmp";
  std::string outsideFile = root / "outside.txt";
  std::string dataKey = "Software\\WorkstationSetupTests\\" + testenv::UniqueName("data");

  // What goes into setup.cfg. AppName there is cfgAppName; the registry entry and the
  // program group are made for appName.
  std::string cfgAppName = appName;
  std::string rootKey = "HKEY_CURRENT_USER";
  std::vector<std::string> icons = {"Books.exe=Books", "Bin\\Tool.exe=Tool", "Keep.exe="};
  std::string extraConfig;  // appended as it is
  std::string uninstaller = "Uninstall.exe";  // the build's program installed, below its bin folder

  ProgramsValue programsValue;

  std::string Config() const;
  void Install();
  std::string Group() const { return programs + "\\" + appName; }
  std::string Neighbour() const { return programs + "\\Neighbour"; }
  std::string EntryKey() const { return kUninstallKey + appName; }

  // Starts AppDir\Uninstall.exe in the install folder, as a user would, with TEMP and TMP
  // set to tempDir.
  driver::Process Start() const;
  // Starts Folder\Program with Arguments in Folder with TEMP and TMP set to tempDir.
  driver::Process StartIn(const std::string& folder, const std::string& program,
                          const std::string& arguments = "") const;
  // Starts a removal run as relay mode would leave it, but with AppPath as given: a copy of
  // the uninstaller in root\copy beside an uninstall.cfg of Config() plus that AppPath.
  driver::Process StartRemoval(const std::string& appPath) const;
  // The folders relay mode made inside tempDir.
  std::vector<std::string> RelayFolders() const { return SubFolders(tempDir); }
};

}  // namespace uninstall_test
