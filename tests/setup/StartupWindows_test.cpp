// What the two windows show after start-up, from Setup.Cfg beside the program and from the
// registry value ProgramFilesDir, and the error box when that value is not text.

#include <optional>
#include <string>
#include <vector>

#include "tests/setup/SetupFixture.h"

namespace setuptest {
namespace {

struct TextsCase {
  const char* name;
  const char* screenshot;
  std::optional<std::string> config;
  const char* splashLabel;
  const char* title;
  const char* prompt;
};

TEST_F(SetupTest, WindowTextsComeFromSetupCfgBesideTheProgram) {
  const TextsCase cases[] = {
      {"AppName and Version", "setup-start-payroll", "[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\n", "Payroll 2.1",
       "Payroll Setup",
       "Enter the folder location  to install Payroll or hit the Browse button to select a "
       "parent directory."},
      {"no Setup.Cfg", "setup-start-no-cfg", std::nullopt, " ", " Setup",
       "Enter the folder location  to install  or hit the Browse button to select a parent "
       "directory."},
      {"empty Setup.Cfg", "setup-start-empty-cfg", "", " ", " Setup",
       "Enter the folder location  to install  or hit the Browse button to select a parent "
       "directory."},
  };
  // A file in the current folder must play no part.
  testenv::MakeFolders(elsewhere());
  testenv::WriteFile(elsewhere() + "\\Setup.Cfg", "[Settings]\r\nAppName=Decoy\r\nVersion=9\r\n");
  for (const TextsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileA((source() + "\\Setup.Cfg").c_str());
    driver::Process setup = Start(c.config);
    driver::Window splash = Splash(setup);
    driver::Window main = MainWindow(setup, c.title);
    ASSERT_TRUE(splash && main);
    EXPECT_EQ(splash.ControlByClass("Static").text, c.splashLabel);
    EXPECT_EQ(main.ControlByClass("Static").text, c.prompt);
    EXPECT_EQ(main.ControlByClass("Edit").text, ProgramFilesDir() + "\\");
    driver::SaveScreenshot(c.screenshot);
    setup.Kill();
  }
}

struct FolderCase {
  const char* name;
  std::optional<std::string> programFiles;  // nullopt: the value is missing
  std::optional<std::string> installPath;
  const char* proposed;
};

TEST_F(SetupTest, ProposedFolderIsProgramFilesDirBackslashInstallPath) {
  const FolderCase cases[] = {
      {"both", "D:\\Apps Root", "Payroll\\Bin", "D:\\Apps Root\\Payroll\\Bin"},
      {"no InstallPath", "D:\\Apps Root", std::nullopt, "D:\\Apps Root\\"},
      {"InstallPath with leading backslash", "D:\\Apps Root", "\\Payroll",
       "D:\\Apps Root\\\\Payroll"},
      {"ProgramFilesDir missing", std::nullopt, "Payroll", "\\Payroll"},
  };
  ProgramFilesDirGuard guard;
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.programFiles) {
      guard.SetString(*c.programFiles);
    } else {
      guard.Delete();
    }
    std::string config = "[Settings]\r\nAppName=Payroll\r\n";
    if (c.installPath) config += "InstallPath=" + *c.installPath + "\r\n";
    driver::Process setup = Start(config);
    driver::Window main = MainWindow(setup, "Payroll Setup");
    ASSERT_TRUE(main);
    EXPECT_EQ(main.ControlByClass("Edit").text, c.proposed);
    setup.Kill();
  }
}

TEST_F(SetupTest, ProgramFilesDirNotTextShowsErrorBoxAndStartUpGoesOn) {
  ProgramFilesDirGuard guard;
  guard.SetNumber(1);
  driver::Process setup =
      Start("[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\nInstallPath=Payroll\r\n");

  driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText(), "Invalid data type for 'ProgramFilesDir'");
  EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"});
  bool hasIcon = false;
  for (const driver::Control& c : box.Controls()) {
    bool iconControl = (c.style & SS_TYPEMASK) == SS_ICON;
    if (iconControl && ::SendMessageA(c.hwnd, STM_GETICON, 0, 0) != 0) hasIcon = true;
  }
  EXPECT_TRUE(hasIcon) << "the error box shows an icon";
  driver::SaveScreenshot("setup-error-box");
  box.Click("OK");

  // AppName and Version were read before the error; the proposed folder and the splash
  // label were not set and keep their design values.
  driver::Window main = MainWindow(setup, "Payroll Setup");
  driver::Window splash = Splash(setup);
  ASSERT_TRUE(main && splash);
  EXPECT_EQ(splash.ControlByClass("Static").text, "Workstation Setup");
  EXPECT_EQ(main.ControlByClass("Edit").text, "");
  setup.Kill();
}

}  // namespace
}  // namespace setuptest
