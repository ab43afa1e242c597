// A DLL dropped beside Setup.exe in a kit, beside Uninstall.exe in the install folder or its
// copy's folder, or into the current folder, under the name of a system DLL, is never
// loaded: each program runs through its normal path with planted.dll copied under each name
// of the table, and no copy leaves its mark.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "windriver/WindowDriver.h"
#include "tests/install/InstallKit.h"
#include "tests/uninstall/InstalledApp.h"

using testenv::TempDir;
using uninstall_test::Answer;
using uninstall_test::InstalledApp;
using Names = std::vector<std::string>;

namespace {

// DLLs that system DLLs load by name without being known DLLs: the names of DLL-planting
// reports against installers. Wine 8 loads the first nine from a program's folder when they
// are there; the others it always takes from its own, but Windows does not.
const char* const kPlantedNames[] = {"shcore",  "dwmapi",  "cryptbase", "propsys", "profapi",
                                     "userenv", "clbcatq", "msctf",     "ntmarta", "version",
                                     "uxtheme", "winmm",   "msimg32",   "sspicli"};

void Plant(const std::string& folder) {
  testenv::MakeFolders(folder);
  for (const char* name : kPlantedNames) {
    ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "planted.dll").c_str(),
                            (folder + "\\" + name + ".dll").c_str(), FALSE))
        << name;
  }
}

// The names whose planted copy in Folder was loaded.
Names Loaded(const std::string& folder) {
  Names loaded;
  for (const char* name : kPlantedNames) {
    if (testenv::FileExists(folder + "\\" + name + ".dll.loaded")) loaded.push_back(name);
  }
  return loaded;
}

void CopyProgram(const std::string& file, const std::string& folder, const std::string& as) {
  testenv::MakeFolders(folder);
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + file).c_str(), (folder + "\\" + as).c_str(), FALSE))
      << file;
}

// A kit in Kit (Setup.exe, UNZDLL.DLL, Setup.Cfg), started in Current as from a share, to its
// window, which Cancel closes.
void RunSetupToCancel(const std::string& kit, const std::string& current) {
  CopyProgram("Setup.exe", kit, "Setup.exe");
  CopyProgram("UNZDLL.DLL", kit, "UNZDLL.DLL");
  testenv::WriteFile(kit + "\\Setup.Cfg", "[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\n");
  testenv::MakeFolders(current);
  driver::Process setup = driver::Process::Start(kit + "\\Setup.exe", "", current);
  driver::Window main = driver::Window::WaitFor("Payroll Setup", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(main);
  main.Click("Cancel");
  EXPECT_EQ(setup.WaitExit(), 2u) << "the exit code of a cancel";
}

// Uninstall.exe alone in Folder, started in Current: the box that it may be deleted.
void RunWithoutConfiguration(const std::string& folder, const std::string& current) {
  CopyProgram("Uninstall.exe", folder, "Uninstall.exe");
  testenv::MakeFolders(current);
  driver::Process uninstall = driver::Process::Start(folder + "\\Uninstall.exe", "", current);
  Answer("OK To Delete", "This file may be deleted", {"OK"}, "OK");
  EXPECT_EQ(uninstall.WaitExit(), 0u);
}

// The removal run's two boxes, answered so that it deletes only the [Icons] targets.
void AnswerRemoval(const InstalledApp& app) {
  Answer("Uninstall",
         "Do you wish to completely uninstall the application in " + app.appDir +
             " including any user-created data?",
         {"Yes", "No"}, "No");
  EXPECT_EQ(Answer("Finished", app.appName + " has been Uninstalled.", {"OK", "Cancel"}, "OK")
                .WaitExit(),
            0u);
}

struct Place {
  const char* name;
  // Plants the copies where the row says, runs the program and returns what it loaded.
  std::function<Names(const TempDir&)> run;
};

TEST(DllPlantingTest, NeitherProgramLoadsADllPlantedBesideItOrInItsCurrentFolder) {
  const Place places[] = {
      {"Setup.exe, beside it in the kit",
       [](const TempDir& dir) {
         Plant(dir / "kit");
         RunSetupToCancel(dir / "kit", dir / "current");
         return Loaded(dir / "kit");
       }},
      // Extraction, registry and shortcuts bring in what the window alone does not.
      {"Setup.exe, beside it in the kit, a whole installation",
       [](const TempDir&) {
         installtest::InstallKit kit;
         Plant(kit.source);
         kit.Write();
         DWORD exitCode = 1;
         installtest::InstallAll(kit, "", &exitCode);
         EXPECT_EQ(exitCode, 0u);
         EXPECT_TRUE(testenv::FileExists(kit.installDir + "\\Books.exe"));
         return Loaded(kit.source);
       }},
      {"Setup.exe, in its current folder",
       [](const TempDir& dir) {
         Plant(dir / "current");
         RunSetupToCancel(dir / "kit", dir / "current");
         return Loaded(dir / "current");
       }},
      {"Uninstall.exe without configuration, beside it",
       [](const TempDir& dir) {
         Plant(dir / "alone");
         RunWithoutConfiguration(dir / "alone", dir / "current");
         return Loaded(dir / "alone");
       }},
      {"Uninstall.exe without configuration, in its current folder",
       [](const TempDir& dir) {
         Plant(dir / "current");
         RunWithoutConfiguration(dir / "alone", dir / "current");
         return Loaded(dir / "current");
       }},
      // The relay run starts in the install folder, and its copy starts with that as its
      // current folder too.
      {"Uninstall.exe in the install folder, relay and removal",
       [](const TempDir&) {
         InstalledApp app;
         Plant(app.appDir);
         app.Install();
         EXPECT_EQ(app.Start().WaitExit(), 0u) << "exit code of the relay run";
         AnswerRemoval(app);
         return Loaded(app.appDir);
       }},
      // What another process of the user could drop into the copy's folder before it starts.
      {"uninstall.exe in the folder of its copy, removal",
       [](const TempDir&) {
         InstalledApp app;
         app.Install();
         std::string copy = app.root / "copy";
         Plant(copy);
         CopyProgram("Uninstall.exe", copy, "uninstall.exe");
         testenv::WriteFile(copy + "\\uninstall.cfg", app.Config());
         ::WritePrivateProfileStringA("Settings", "AppPath", app.appDir.c_str(),
                                      (copy + "\\uninstall.cfg").c_str());
         driver::Process removal = app.StartIn(copy, "uninstall.exe");
         AnswerRemoval(app);
         return Loaded(copy);
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    TempDir dir("plant");
    EXPECT_EQ(place.run(dir), Names{});
  }
}

// The test above can fail: the same copies are loaded by a program that imports shell32 at
// start-up, as both programs did, here a copy of this test program listing its tests.
TEST(DllPlantingTest, AProgramImportingShell32AtStartUpLoadsThePlantedShcore) {
  TempDir dir("plant");
  Plant(dir / "bin");
  CopyProgram("dll_search_tests.exe", dir / "bin", "probe.exe");
  driver::Process probe =
      driver::Process::Start(dir / "bin\\probe.exe", "--gtest_list_tests", dir / "bin");
  EXPECT_EQ(probe.WaitExit(), 0u);
  Names loaded = Loaded(dir / "bin");
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), "shcore"), loaded.end());
}

}  // namespace
