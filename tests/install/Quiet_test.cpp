// Setup.exe unattended under Wine: started with /quiet as a roll-out script starts it, watched
// for windows until it ends, then its exit code, its log, the disk and the registry looked at.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

#include "tests/common/FolderLink.h"
#include "tests/install/InstallKit.h"
#include "testsupport/ZipBuilder.h"
#include "windriver/Inspect.h"

using installtest::InstallKit;
using installtest::StringValue;
using testenv::FileExists;
using testenv::FolderExists;

namespace {

// Runs the kit's Setup.exe with Arguments until it ends, looking at the top-level windows of
// its process all the while. Returns the captions of those it showed (a box that held it
// would show here, and it is then ended); the exit code in ExitCode.
std::set<std::string> RunWatched(const InstallKit& kit, const std::string& arguments, DWORD* exitCode) {
  driver::Process setup = kit.Start(arguments);
  std::set<std::string> shown;
  driver::WaitUntil(
      [&] {
        for (const driver::Window& window : driver::Window::VisibleWindows(setup.Id())) {
          shown.insert(window.ClassName() + " \"" + window.Caption() + "\"");
        }
        return !shown.empty() || !setup.Running();
      },
      std::chrono::seconds{90});
  if (!shown.empty()) setup.Kill();
  *exitCode = setup.WaitExit();
  return shown;
}

std::string LogOf(const std::string& path) {
  return FileExists(path) ? testenv::ReadFile(path) : "<no log at " + path + ">";
}

DWORD NumberValue(HKEY root, const std::string& key, const std::string& name) {
  testenv::RawValue raw = testenv::ReadRaw(root, key, name);
  if (!raw.present || raw.type != REG_DWORD || raw.data.size() != sizeof(DWORD)) return 0xBADBAD;
  DWORD value;
  std::memcpy(&value, raw.data.data(), sizeof value);
  return value;
}

// The watch below sees Setup's windows when there are any: without /quiet the splash or the
// install-folder window is the first thing it finds.
TEST(QuietInstall, TheWatchSeesTheWindowsOfAnInteractiveRun) {
  InstallKit kit;
  kit.Write();
  DWORD exitCode = 0;
  std::set<std::string> shown = RunWatched(kit, "", &exitCode);
  EXPECT_TRUE(shown.count("TfrmSplash \"Network Installer\"") ||
              shown.count("TForm1 \"" + kit.appName + " Setup\""))
      << ::testing::PrintToString(shown);
}

TEST(QuietInstall, InstallsWithoutAWindowAndLogsEachStep) {
  InstallKit kit;
  kit.version = "1.0 \xE9t\xE9";  // "été" in the ANSI code page, UTF-8 in the log
  kit.publisher = "Library Group";
  kit.readMe = "ReadMe.txt";
  // A subfolder of the group is not made, so that shortcut is not saved, and the log says so
  // even where the folder is there already.
  kit.icons.push_back("Uninstall.exe=Tools\\Remove");
  kit.Write();
  testenv::MakeFolders(kit.Group() + "\\Tools");
  testenv::WriteFile(kit.source + "\\ReadMe.txt", "read me");
  const std::string log = kit.root / "logs\\install.log";
  testenv::MakeFolders(kit.root / "logs");

  DWORD exitCode = 0;
  // Letter case and order as a script may have them.
  EXPECT_EQ(RunWatched(kit, "/Log=\"" + log + "\" /QUIET \"/dir=" + kit.installDir + "\"", &exitCode),
            std::set<std::string>{});
  EXPECT_EQ(exitCode, 0u);

  EXPECT_EQ(testenv::ReadFile(kit.Dir() + "Books.exe"), "books program");
  EXPECT_TRUE(FileExists(kit.Dir() + "setup.cfg"));
  driver::ComScope com;
  auto books = driver::ReadShortcut(kit.Group() + "\\Books.lnk");
  auto help = driver::ReadShortcut(kit.Group() + "\\Books Help.lnk");
  ASSERT_TRUE(books && help);
  EXPECT_EQ(books->target, kit.Dir() + "Books.exe");
  EXPECT_EQ(help->workingFolder, kit.Dir() + "Help\\");

  const std::string key = kit.EntryKey();
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "DisplayName"), kit.appName);
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "UninstallString"), "\"" + kit.Dir() + "Uninstall.Exe\"");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "QuietUninstallString"),
            "\"" + kit.Dir() + "Uninstall.Exe\" /quiet");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion"), kit.version);
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "Publisher"), "Library Group");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "InstallLocation"), kit.Dir());
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, key, "DisplayIcon"), kit.Dir() + "Books.exe");
  // 13 + 10 + 11 bytes of files: one KB, rounded up.
  EXPECT_EQ(NumberValue(HKEY_LOCAL_MACHINE, key, "EstimatedSize"), 1u);
  EXPECT_EQ(NumberValue(HKEY_LOCAL_MACHINE, key, "NoModify"), 1u);
  EXPECT_EQ(NumberValue(HKEY_LOCAL_MACHINE, key, "NoRepair"), 1u);

  const std::string text = LogOf(log);
  const std::string lines[] = {
      "from the kit " + kit.source + "\\",
      "Kit: " + kit.appName + " 1.0 \xC3\xA9t\xC3\xA9",
      "Install folder: " + kit.Dir() + "\r\n",
      "Confirm: Installing " + kit.appName + " on " + kit.Dir() + " (taken as OK)",
      "Pass: " + kit.source + "\\Books.zip: 3 files, 34 bytes written\r\n",
      "Shortcut: " + kit.Group() + "\\Books.lnk -> " + kit.Dir() + "Books.exe",
      "Shortcut: " + kit.Group() + "\\Books Help.lnk -> " + kit.Dir() + "Help\\Books.txt",
      "Shortcut not saved: " + kit.Group() + "\\Tools\\Remove.lnk -> " + kit.Dir() +
          "Uninstall.exe",
      "Uninstall entry: HKEY_LOCAL_MACHINE\\" + key,
      "Uninstall entry: QuietUninstallString = \"" + kit.Dir() + "Uninstall.Exe\" /quiet",
      "Uninstall entry: EstimatedSize = 1",
      "Box: 3 files extracted.  Installation Complete.",
      "Read-me not opened: " + kit.source + "\\ReadMe.txt",
      "Exit code: 0 (installed)\r\n"};
  size_t at = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << text;
    if (found != std::string::npos) at = found;
  }
  // Every line begins with a time.
  for (size_t start = 0; start < text.size(); start = text.find("\r\n", start) + 2) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[start])) && text[start + 2] == ':' &&
                text[start + 8] == '.')
        << text.substr(start, 40);
  }
}

TEST(QuietInstall, NetworkInstallsFilesOnly) {
  InstallKit kit;
  kit.Write();
  DWORD exitCode = 0;
  EXPECT_EQ(RunWatched(kit, "/quiet NETWORK /dir=" + kit.installDir, &exitCode), std::set<std::string>{});
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(FileExists(kit.Dir() + "Books.exe"));
  EXPECT_FALSE(FolderExists(kit.Group()));
  EXPECT_FALSE(installtest::KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
}

// What Setup refuses before it writes anything ends with 3 and the reason in the log.
TEST(QuietInstall, RefusalsExitWithThreeAndTheReasonLogged) {
  const struct {
    const char* name;
    bool missingArchive;
    bool folderUnderAFile;
    const char* appName;  // nullptr: the kit's own
    const char* extra;
    const char* logged;
  } cases[] = {
      {"the kit's archive is missing", true, false, nullptr, "", "Box: Could Not Locate Zip File"},
      {"the kit's AppName is refused", false, false, "CON", "",
       "Box: Nothing was installed: the application name \"CON\""},
      {"the folder cannot be made", false, true, nullptr, "", "Box: Could not create "},
      {"an argument Setup does not take", false, false, nullptr, " /S",
       "Command line: Setup does not take the argument \"/S\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    if (c.missingArchive) kit.zipName = "Missing.zip";
    if (c.appName) kit.appName = c.appName;
    kit.Write();
    std::string folder = kit.installDir;
    if (c.folderUnderAFile) {
      testenv::WriteFile(kit.root / "a file", "not a folder");
      folder = kit.root / "a file\\Books";
    }
    const std::string log = kit.root / "install.log";
    DWORD exitCode = 0;
    EXPECT_EQ(RunWatched(kit, "/quiet /log=" + log + " \"/dir=" + folder + "\"" + c.extra, &exitCode),
              std::set<std::string>{});
    EXPECT_EQ(exitCode, 3u);
    const std::string text = LogOf(log);
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    EXPECT_NE(text.find("Exit code: 3 (refused, nothing written)"), std::string::npos) << text;
    EXPECT_FALSE(FolderExists(kit.installDir));
    EXPECT_FALSE(installtest::KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  }
}

// A pass that does not write everything stops the run: 4, and the component's box in the log.
TEST(QuietInstall, StopPartWayExitsWithFour) {
  InstallKit kit;
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  testzip::ZipBuilder zip;
  zip.AddFile("Books.exe", "sound", stored);
  zip.AddFile("Damaged.txt", "damaged data", stored);
  zip.AddFile("Uninstall.exe", "the uninstaller", stored);
  testzip::ArchiveLayout layout;
  std::string bytes = zip.Build(&layout);
  bytes[layout.entries[1].data] ^= 0x20;
  kit.rawArchives["Books.zip"] = bytes;
  kit.Write();
  const std::string log = kit.root / "install.log";
  DWORD exitCode = 0;
  EXPECT_EQ(RunWatched(kit, "/quiet /log=" + log + " /dir=" + kit.installDir, &exitCode),
            std::set<std::string>{});
  EXPECT_EQ(exitCode, 4u);
  const std::string text = LogOf(log);
  EXPECT_NE(text.find("Box: These files were not extracted from " + kit.source + "\\Books.zip:"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Exit code: 4 (stopped part way, files were written)"), std::string::npos) << text;
  EXPECT_FALSE(installtest::KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
}

// A log Setup cannot write, or must not write because it would be in the kit folder, ends the
// run before anything is done: 3, nothing installed, nothing in the kit folder.
TEST(QuietInstall, ALogThatCannotBeWrittenStopsBeforeAnything) {
  const struct {
    const char* name;
    std::string (*log)(const InstallKit& kit);
  } cases[] = {
      {"in the kit folder", [](const InstallKit& kit) { return kit.source + "\\install.log"; }},
      {"in the kit folder by another spelling",
       [](const InstallKit& kit) {
         // Its own letter case, "/" for "\" and a "." on the way.
         std::string path = kit.root / "SOURCE\\.\\install.log";
         for (char& c : path) c = c == '\\' ? '/' : c;
         return path;
       }},
      {"in a folder inside the kit folder",
       [](const InstallKit& kit) {
         testenv::MakeFolders(kit.source + "\\logs");
         return kit.source + "\\logs\\install.log";
       }},
      {"in a folder that does not exist", [](const InstallKit& kit) { return kit.root / "none\\install.log"; }},
      {"at the name of a folder",
       [](const InstallKit& kit) {
         testenv::MakeFolders(kit.root / "install.log");
         return kit.root / "install.log";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.Write();
    const std::string log = c.log(kit);
    const std::set<std::string> kitFiles = driver::FolderContents(kit.source);
    DWORD exitCode = 0;
    EXPECT_EQ(RunWatched(kit, "/quiet \"/log=" + log + "\" /dir=" + kit.installDir, &exitCode),
              std::set<std::string>{});
    EXPECT_EQ(exitCode, 3u);
    EXPECT_FALSE(FolderExists(kit.installDir));
    EXPECT_FALSE(installtest::KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
    EXPECT_FALSE(FileExists(log));
    EXPECT_EQ(driver::FolderContents(kit.source), kitFiles);
  }
}

// A link planted at the log's name is replaced by the log, never written through: the file it
// leads to, outside the log's folder, keeps its content.
TEST(QuietInstall, TheLogReplacesALinkAtItsName) {
  InstallKit kit;
  kit.Write();
  testenv::MakeFolders(kit.root / "logs");
  testenv::MakeFolders(kit.root / "elsewhere-canary");
  const std::string canary = kit.root / "elsewhere-canary\\canary.txt";
  testenv::WriteFile(canary, "canary");
  const std::string log = kit.root / "logs\\install.log";
  // The link goes with its scope, by its name, which the log then holds: so all is looked at
  // inside it.
  testenv::FolderLink link(log, canary);
  DWORD exitCode = 0;
  EXPECT_EQ(RunWatched(kit, "/quiet /log=" + log + " /dir=" + kit.installDir, &exitCode),
            std::set<std::string>{});
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(testenv::ReadFile(canary), "canary");
  EXPECT_NE(LogOf(log).find("Exit code: 0 (installed)"), std::string::npos) << LogOf(log);
}

// "/?" shows the usage in a box, and arguments meant for an unattended run without /quiet are
// refused in one; nothing is installed either way.
TEST(QuietInstall, UsageAndMisplacedArgumentsShowABox) {
  const struct {
    const char* name;
    std::string arguments;
    const char* starts;
    DWORD exitCode;
  } cases[] = {
      {"usage", "/?", "Setup.exe [network] [/quiet", 2},
      {"a folder without /quiet", "/dir=C:\\Books", "/dir= and /log= are for an unattended", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.Write();
    driver::Process setup = kit.Start(c.arguments);
    driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box.MessageText().rfind(c.starts, 0), 0u) << box.MessageText();
    box.Click("OK");
    EXPECT_EQ(setup.WaitExit(), c.exitCode);
    EXPECT_FALSE(FolderExists(kit.installDir));
  }
}

}  // namespace
