// Uninstall.exe /quiet end to end under Wine: started in the install folder as the entry's
// QuietUninstallString starts it, with no box answered; the process the test started must
// end only once the removal has, with the exit code for what happened.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "kit/KitFiles.h"
#include "tests/common/LockHolder.h"
#include "tests/uninstall/InstalledApp.h"
#include "winlib/Owner.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::InstalledApp;
using uninstall_test::KeyExists;

namespace {

// Waits for Process to end while no box of the uninstaller shows; the caption of one that
// did (the process is then ended), else empty. The exit code in ExitCode.
std::string RunWithoutBoxes(driver::Process& process, DWORD* exitCode) {
  std::string shown;
  driver::WaitUntil(
      [&] {
        for (const char* caption : {"Uninstall", "Finished", "Application Error", "OK To Delete", "Error"}) {
          if (driver::Window::Find(caption)) shown = caption;
        }
        return !shown.empty() || !process.Running();
      },
      std::chrono::seconds{90});
  if (!shown.empty()) {
    driver::EndProgramsShowing({"Uninstall", "Finished", "Application Error", "OK To Delete", "Error"});
    process.Kill();
  }
  *exitCode = process.WaitExit();
  return shown;
}

std::string LogOf(const std::string& path) {
  return FileExists(path) ? testenv::ReadFile(path) : "<no log at " + path + ">";
}

TEST(UnattendedUninstall, EndsOnlyOnceTheInstallFolderIsGone) {
  InstalledApp app;
  app.Install();
  const std::string log = app.root / "uninstall.log";
  driver::Process uninstall = app.StartIn(app.appDir, "Uninstall.exe", "/QUIET /Log=" + log);
  DWORD exitCode = 0;
  EXPECT_EQ(RunWithoutBoxes(uninstall, &exitCode), "");
  // Looked at the moment the started process has ended: everything has gone by then.
  EXPECT_FALSE(FolderExists(app.appDir));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  EXPECT_FALSE(FolderExists(app.Group()));
  EXPECT_TRUE(FolderExists(app.Neighbour()));
  EXPECT_TRUE(FileExists(app.outsideFile));
  EXPECT_EQ(exitCode, 0u);
  const std::string text = LogOf(log);
  for (const std::string& line :
       {"Uninstall: Do you wish to completely uninstall the application in " + app.appDir + " including any user-created data? (answered Yes)",
        "Finished: " + app.appName + " has been Uninstalled.", std::string("Exit code: 0 (removed)")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// A file that cannot go keeps its folder: the run ends with 2, and the log names the file.
TEST(UnattendedUninstall, SomethingKeptExitsWithTwoAndIsNamed) {
  InstalledApp app;
  app.Install();
  const std::string busy = app.appDir + "\\Data\\open.txt";
  testenv::WriteFile(busy, "held open");
  const std::string log = app.root / "uninstall.log";
  DWORD exitCode = 0;
  {
    // Open without delete sharing, so the system refuses to delete it meanwhile.
    winlib::FileHandle held(::CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    driver::Process uninstall = app.StartIn(app.appDir, "Uninstall.exe", "/quiet /log=" + log);
    EXPECT_EQ(RunWithoutBoxes(uninstall, &exitCode), "");
  }
  EXPECT_EQ(exitCode, 2u);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  EXPECT_TRUE(FileExists(busy));
  EXPECT_FALSE(FileExists(app.appDir + "\\Books.exe"));
  // What stays keeps its uninstaller, for the entry to run again.
  EXPECT_TRUE(FileExists(app.appDir + "\\Uninstall.exe"));
  const std::string text = LogOf(log);
  EXPECT_NE(text.find(busy), std::string::npos) << text;
  EXPECT_NE(text.find("Exit code: 2 (something kept)"), std::string::npos) << text;
}

// While another workstation installs into the folder, the run keeps all of it and ends with
// 3, which a script reads as "try again later"; once that installation has gone, the next
// run removes everything, the lock file it left included.
TEST(UnattendedUninstall, AnInstallationElsewhereExitsWithThreeAndKeepsTheFolder) {
  InstalledApp app;
  app.Install();
  auto installation =
      std::make_unique<testenv::LockHolder>(app.appDir, testenv::LockHolder::Kind::Shared);
  ASSERT_EQ(installation->Got(), "held");
  const std::string log = app.root / "uninstall.log";
  DWORD exitCode = 0;
  driver::Process uninstall = app.StartIn(app.appDir, "Uninstall.exe", "/quiet /log=" + log);
  EXPECT_EQ(RunWithoutBoxes(uninstall, &exitCode), "");
  EXPECT_EQ(exitCode, 3u);
  EXPECT_TRUE(FileExists(app.appDir + "\\Books.exe"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Uninstall.exe")) << "kept for the next run";
  const std::string text = LogOf(log);
  EXPECT_NE(text.find("is being installed on another workstation"), std::string::npos) << text;
  EXPECT_NE(text.find("Exit code: 3"), std::string::npos) << text;

  installation->Kill();
  driver::Process again = app.StartIn(app.appDir, "Uninstall.exe", "/quiet");
  EXPECT_EQ(RunWithoutBoxes(again, &exitCode), "");
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(app.appDir));
}

// What must stop the run before anything is removed ends it with 1.
TEST(UnattendedUninstall, RefusedBeforeAnythingExitsWithOne) {
  const struct {
    const char* name;
    std::string (*arguments)(const InstalledApp& app);
  } cases[] = {
      {"a log in the install folder",
       [](const InstalledApp& app) { return "/quiet /log=" + app.appDir + "\\Data\\uninstall.log"; }},
      {"a log that cannot be made", [](const InstalledApp& app) { return "/quiet /log=" + app.root / "none\\u.log"; }},
      {"an argument it does not take", [](const InstalledApp&) { return std::string("/quiet /S"); }},
      {"a log without /quiet", [](const InstalledApp& app) { return "/log=" + app.root / "u.log"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    app.Install();
    driver::Process uninstall = app.StartIn(app.appDir, "Uninstall.exe", c.arguments(app));
    DWORD exitCode = 0;
    EXPECT_EQ(RunWithoutBoxes(uninstall, &exitCode), "");
    EXPECT_EQ(exitCode, 1u);
    EXPECT_TRUE(FileExists(app.appDir + "\\Books.exe"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
    EXPECT_FALSE(FileExists(app.appDir + "\\Data\\uninstall.log"));
  }
}

}  // namespace
