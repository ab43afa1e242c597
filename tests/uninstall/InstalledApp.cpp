#include "tests/uninstall/InstalledApp.h"

#include <gtest/gtest.h>

#include "winlib/Owner.h"

namespace uninstall_test {

driver::Process Answer(const std::string& caption, const std::string& text,
                       const std::vector<std::string>& buttons, const std::string& button,
                       const std::string& screenshot) {
  driver::Window box = driver::Window::WaitFor(caption);
  driver::Process owner = driver::Process::Behind(box);
  if (!box) return owner;
  EXPECT_EQ(box.MessageText(), text) << "in the box \"" << caption << "\"";
  EXPECT_EQ(box.ButtonTexts(), buttons) << "in the box \"" << caption << "\"";
  if (!screenshot.empty()) driver::SaveScreenshot(screenshot);
  box.Click(button);
  EXPECT_TRUE(box.WaitGone()) << "the box \"" << caption << "\" stays after " << button;
  return owner;
}

void Finish(const std::string& appName, const std::string& screenshot) {
  driver::Process removal =
      Answer("Finished", appName + " has been Uninstalled.", kOkCancel, "OK", screenshot);
  EXPECT_EQ(removal.WaitExit(), 0u) << "exit code of the removal run";
}

std::string ProfileString(const std::string& file, const std::string& section,
                          const std::string& key) {
  char value[1024];
  DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value,
                                            file.c_str());
  return std::string(value, length);
}

std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return found;
  do {
    std::string name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") {
      found.push_back(folder + "\\" + name);
    }
  } while (::FindNextFileA(find.get(), &data));
  return found;
}

InstalledApp::InstalledApp() = default;

InstalledApp::~InstalledApp() {
  // A failed test can leave an uninstaller waiting in one of its boxes; it would hold files
  // of the fixture and answer for the next test. Tests hold the display lock, so every such
  // box on the screen is this test's.
  driver::EndProgramsShowing(
      {"Uninstall", "Deleting...", "Finished", "Application Error", "Error", "OK To Delete"});
  DeleteKeyTree(HKEY_LOCAL_MACHINE, EntryKey());
  DeleteKeyTree(HKEY_CURRENT_USER, dataKey);
}

std::string InstalledApp::Config() const {
  std::string text = "[Settings]\r\nAppName=" + cfgAppName +
                     "\r\nVersion=1.0\r\nZipName=app.zip\r\nCopySetup=1\r\n\r\n[Icons]\r\n";
  for (const std::string& line : icons) text += line + "\r\n";
  text += "\r\n[UnRegistry]\r\nRootKey=" + rootKey + "\r\nOpenKey=" + dataKey +
          "\r\nKeyValue=DataDir\r\n";
  return text + extraConfig;
}

void InstalledApp::Install() {
  testenv::MakeFolders(appDir + "\\Bin");
  testenv::MakeFolders(appDir + "\\Data");
  testenv::MakeFolders(tempDir);
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + uninstaller).c_str(),
                          (appDir + "\\Uninstall.exe").c_str(), FALSE))
      << "no " << uninstaller << " in " << testenv::BinDir();
  testenv::WriteFile(appDir + "\\setup.cfg", Config());
  testenv::WriteFile(appDir + "\\Books.exe", "books");
  testenv::WriteFile(appDir + "\\Bin\\Tool.exe", "tool");
  testenv::WriteFile(appDir + "\\Keep.exe", "listed without a name");
  testenv::WriteFile(appDir + "\\Data\\notes.txt", "the user's own");
  testenv::WriteFile(outsideFile, "not the application's");

  SetValue(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayName", appName);
  SetValue(HKEY_LOCAL_MACHINE, EntryKey(), "UninstallString", appDir + "\\Uninstall.Exe");
  SetValue(HKEY_LOCAL_MACHINE, EntryKey() + "\\Extra\\Deeper", "Note", "below the entry");
  SetValue(HKEY_CURRENT_USER, dataKey, "DataDir", appDir + "\\Data");
  SetValue(HKEY_CURRENT_USER, dataKey, "Other", "stays");

  programsValue.SetString(programs);
  // Without a Programs folder the group's path would be relative to a drive root, which a
  // test must not write to.
  if (programs.empty()) return;
  testenv::MakeFolders(Group());
  testenv::WriteFile(Group() + "\\Books.lnk", "shortcut");
  testenv::MakeFolders(Neighbour());
  testenv::WriteFile(Neighbour() + "\\Other.lnk", "another application's shortcut");
}

driver::Process InstalledApp::Start() const { return StartIn(appDir, "Uninstall.exe"); }

driver::Process InstalledApp::StartRemoval(const std::string& appPath) const {
  std::string copy = root / "copy";
  testenv::MakeFolders(copy);
  ::CopyFileA((appDir + "\\Uninstall.exe").c_str(), (copy + "\\uninstall.exe").c_str(), FALSE);
  std::string cfg = copy + "\\uninstall.cfg";
  testenv::WriteFile(cfg, Config());
  ::WritePrivateProfileStringA("Settings", "AppPath", appPath.c_str(), cfg.c_str());
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, cfg.c_str());
  return StartIn(copy, "uninstall.exe");
}

driver::Process InstalledApp::StartIn(const std::string& folder, const std::string& program,
                                      const std::string& arguments) const {
  TempVariables temp(tempDir);
  return driver::Process::Start(folder + "\\" + program, arguments, folder);
}

}  // namespace uninstall_test
