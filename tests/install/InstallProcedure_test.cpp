// The install procedure called directly, with the window's side played by the test: the
// boxes are recorded, and each extraction writes a file below its target and then succeeds,
// fails as the archive component does after telling the user, or raises. The disk is real.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/KitFiles.h"
#include "setup/InstallProcedure.h"
#include "tests/common/FolderLink.h"
#include "tests/common/LockHolder.h"
#include "tests/common/TestEnv.h"
#include "testsupport/ZipBuilder.h"
#include "windriver/Inspect.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

using guards::ProtectedSet;
using testenv::FileExists;
using testenv::FolderExists;
using testenv::LockHolder;
using Texts = std::vector<std::string>;

namespace {

enum class Outcome { Writes, Fails, Raises };

class ScriptedWindow : public TInstallServices {
 public:
  std::map<std::string, Outcome> outcomes;  // by the archive's file name; Writes when absent
  Texts messages;
  int confirmations = 0;
  bool shellEntries = false;
  bool closed = false;
  // Called as each extraction begins, while the run is under way.
  std::function<void(const std::string& archive)> extracting;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool ConfirmOkCancel(const std::string&) override {
    ++confirmations;
    return true;
  }
  bool Extract(const std::string& archive, const std::string& target, ExtrOption,
               int* filesWritten) override {
    std::string name = archive.substr(archive.find_last_of("\\/") + 1);
    if (extracting) extracting(name);
    testenv::MakeFolders(target);
    testenv::WriteFile(target + "\\from " + name, name);
    auto outcome = outcomes.find(name);
    if (outcome == outcomes.end() || outcome->second == Outcome::Writes) {
      *filesWritten = 1;
      return true;
    }
    if (outcome->second == Outcome::Raises) throw std::runtime_error("raised inside Extract");
    messages.push_back("(the component's box for " + name + ")");
    return false;
  }
  std::string ShellEntriesRefusal() override { return {}; }
  const ProtectedSet& KeptFolders() override { return kept; }
  ProtectedSet kept;
  bool InstallShellEntries() override {
    shellEntries = true;
    return true;
  }
  void OpenDocument(const std::string&) override {}
  void CloseBothWindows() override { closed = true; }
};

// A source folder in Root with the main archive Books.zip and setup.cfg, and the settings
// that Setup would load from it.
TSetupSettings SourceFolder(const testenv::TempDir& root, const std::string& dontReplace,
                            const std::string& dontReplace2) {
  testenv::MakeFolders(root / "source");
  testenv::WriteFile(root / "source\\Books.zip", "an archive");
  testenv::WriteFile(root / "source\\setup.cfg", "[Settings]\r\n");
  TSetupSettings settings;
  settings.AppName = "Books";
  settings.SourceDir = root / "source\\";
  settings.ZipFile = settings.SourceDir + "Books.zip";
  settings.DontReplace = dontReplace;
  settings.DontReplace2 = dontReplace2;
  return settings;
}

// An error that leaves the archive component is shown with the pass's own text, which for
// pass 2 has a blank in "main unit", and the run stops there like any failed pass.
TEST(InstallProcedureTest, ErrorLeavingExtractShowsThePassTextAndStops) {
  struct Case {
    const char* name;
    const char* raising;  // the archive whose extraction raises; "" for none
    Texts messages;
    bool shellEntries;
    std::vector<std::string> present, absent;  // below the install folder
  };
  const Case cases[] = {
      {"nothing raises", "", {"1 files extracted.  Installation Complete."}, true,
       {"from Books.zip", "Data\\from Data.zip", "Reports\\from Reports.zip"}, {}},
      {"pass 1", "Books.zip", {"Error in Extract; Fatal DLL Exception in mainunit"}, false,
       {"from Books.zip"}, {"Data", "Reports"}},
      {"pass 2", "Data.zip", {"Error in Extract; Fatal DLL Exception in main unit"}, true,
       {"from Books.zip"}, {"Data", "Reports"}},
      {"pass 3", "Reports.zip", {"Error in Extract; Fatal DLL Exception in mainunit"}, true,
       {"from Books.zip", "Data\\from Data.zip"}, {"Reports"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("proc");
    TSetupSettings settings = SourceFolder(root, "Data.zip", "Reports.zip");
    ScriptedWindow window;
    if (*c.raising) window.outcomes[c.raising] = Outcome::Raises;

    TInstallOutcome outcome = RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window);
    const std::string dir = root / "Apps\\Books\\";
    EXPECT_EQ(settings.InstallDir, dir);
    EXPECT_EQ(window.messages, c.messages);
    EXPECT_EQ(outcome, *c.raising ? TInstallOutcome::StoppedPartWay : TInstallOutcome::Completed);
    EXPECT_EQ(window.closed, !*c.raising);
    EXPECT_EQ(window.shellEntries, c.shellEntries);
    for (const std::string& path : c.present) EXPECT_TRUE(FileExists(dir + path)) << path;
    for (const std::string& path : c.absent) EXPECT_FALSE(FolderExists(dir + path)) << path;
  }
}

// The folders a data pass tests, makes and fills are the install folder's own or the pass
// is refused: a link in the install folder that leads elsewhere (a folder named above it by
// the archive's name alone is refused at OK, RefusesAtOkWhatTheUninstallerCouldNotUndo). Canaries beside the install folder and behind the link must stay as
// they were, the user is told which folder and why, and the run is not called complete.
TEST(InstallProcedureTest, DataPassWritesOnlyInsideTheInstallFolder) {
  using Message = std::function<std::string(const std::string& dir, const std::string& source)>;
  struct Case {
    const char* name;
    const char* dontReplace;
    const char* dontReplace2;
    const char* link;     // a folder below the install folder that leads to Outside; "" for none
    Message message;      // the one box; empty for the completion
    const char* written;  // the scripted extraction's file below the install folder, or ""
    std::vector<std::string> absent;  // below the install folder afterwards
  };
  auto linked = [](const char* archive, const char* folder) -> Message {
    return [=](const std::string& dir, const std::string& source) {
      return "Nothing was extracted from " + source + archive + ": the folder " + dir + folder +
             " is a link to another place.";
    };
  };
  const Case cases[] = {
      {"archive beside the kit, with /",
       "../Shared/Data.zip",
       "",
       "",
       nullptr,
       "Data\\from Data.zip",
       {}},
      {"archive in a subfolder, with \\",
       "Sub\\Data.zip",
       "",
       "",
       nullptr,
       "Data\\from Data.zip",
       {}},
      {"archive climbing through a subfolder, with /",
       "",
       "a/../../Reports.zip",
       "",
       nullptr,
       "Reports\\from Reports.zip",
       {}},
      {"pass 2 tested Data a link", "Data.zip", "", "Data", linked("Data.zip", "Data"), "", {}},
      {"pass 2 filled Common a link",
       "Common.zip",
       "",
       "Common",
       linked("Common.zip", "Common"),
       "",
       {"Data"}},
      {"pass 3 tested Reports a link",
       "",
       "Reports.zip",
       "Reports",
       linked("Reports.zip", "Reports"),
       "",
       {}},
      {"pass 3 filled Reports a link",
       "",
       "Forms.zip",
       "Reports",
       linked("Forms.zip", "Reports"),
       "",
       {"Forms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("inside");
    TSetupSettings settings = SourceFolder(root, c.dontReplace, c.dontReplace2);
    testenv::MakeFolders(root / "Apps\\Books");
    testenv::WriteFile(root / "Apps\\canary.txt", "beside the install folder");
    testenv::MakeFolders(root / "Outside");
    testenv::WriteFile(root / "Outside\\canary.txt", "behind the link");
    std::unique_ptr<testenv::FolderLink> link;
    if (*c.link) link = std::make_unique<testenv::FolderLink>(root / "Apps\\Books\\" + c.link, root / "Outside");
    ScriptedWindow window;

    TInstallOutcome outcome = RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window);
    const std::string dir = root / "Apps\\Books\\";
    Texts expected = {"1 files extracted.  Installation Complete."};
    if (c.message) expected = {c.message(dir, settings.SourceDir)};
    EXPECT_EQ(window.messages, expected);
    EXPECT_EQ(outcome, c.message ? TInstallOutcome::StoppedPartWay : TInstallOutcome::Completed);
    EXPECT_EQ(window.closed, !c.message);
    EXPECT_TRUE(window.shellEntries);
    if (*c.written) {
      EXPECT_TRUE(FileExists(dir + c.written)) << c.written;
    }
    for (const std::string& path : c.absent) {
      if (path == ".") {
        EXPECT_EQ(driver::FolderContents(dir),
                  (std::set<std::string>{"from Books.zip", "setup.cfg", kit::kInstallLock}))
            << "pass 1 only";
      } else {
        EXPECT_FALSE(FolderExists(dir + path)) << path;
      }
    }
    std::set<std::string> apps = {"Books", "canary.txt"};
    EXPECT_EQ(driver::FolderContents(root / "Apps"), apps);
    EXPECT_EQ(driver::FolderContents(root / "Outside"), std::set<std::string>{"canary.txt"});
    EXPECT_EQ(driver::FolderContents(root.Path()), (std::set<std::string>{"Apps", "Outside", "source"}));
  }
}

// Every file below Folder with its content, and every folder (content "<folder>"), by the
// path below Folder: what a run that writes nothing leaves as it was.
std::map<std::string, std::string> Tree(const std::string& folder, const std::string& below = "") {
  std::map<std::string, std::string> tree;
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return tree;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = below + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      tree[path] = "<folder>";
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        tree.merge(Tree(folder + "\\" + name, path + "\\"));
      }
    } else {
      tree[path] = testenv::ReadFile(folder + "\\" + name);
    }
  } while (::FindNextFileA(find.get(), &data));
  return tree;
}

// What OK refuses, the shell step aside (its own tests cover it), before the confirmation and
// before anything is written: a kit file named by a path, an install folder the uninstaller
// would keep (against a set of kept and Windows folders of the test's own), one that cannot be
// made, a main archive without the uninstaller, an [Icons] target the uninstaller would not
// delete, a data pass whose folder is not one name inside the install folder. The canaries
// around the install folder and the whole test folder stay as they were.
// Rows that install show where the rule stops: a new folder inside a kept one, and "network",
// which makes no uninstall entry and no shortcuts.
TEST(InstallProcedureTest, RefusesAtOkWhatTheUninstallerCouldNotUndo) {
  using Message = std::function<std::string(const testenv::TempDir& root)>;
  struct Case {
    const char* name;
    std::function<void(const testenv::TempDir&, TSetupSettings&)> prepare;
    std::function<std::string(const testenv::TempDir& root)> typed;  // the box's text
    bool network;
    Message message;  // the one box; null: the installation completes
  };
  auto in = [](const char* below) {
    return [below](const testenv::TempDir& root) { return root / below; };
  };
  auto nothing = [](const testenv::TempDir&, TSetupSettings&) {};
  auto folderRefused = [](const char* below, std::string reason) -> Message {
    return [=](const testenv::TempDir& root) {
      std::string text = reason;
      for (size_t at; (at = text.find("<root>")) != std::string::npos;) text.replace(at, 6, root.Path());
      return "Nothing was installed: the install folder " + root / below +
             "\\ cannot be the application's own: " + text + ".";
    };
  };
  auto withoutUninstaller = [](const testenv::TempDir& root, TSetupSettings&) {
    testzip::ZipBuilder zip;
    zip.AddFile("Books.exe", "books").AddFile("Bin/Uninstall.exe", "not at the top");
    zip.WriteTo(root / "source\\Books.zip");
  };
  auto icons = [](const char* lines) {
    return [lines](const testenv::TempDir& root, TSetupSettings&) {
      testenv::WriteFile(root / "source\\Setup.Cfg", std::string("[Settings]\r\n[Icons]\r\n") + lines);
    };
  };
  const std::string freeDrive = testenv::FreeDrive();
  const Case cases[] = {
      {"RegFile leading out of the install folder",
       [](const testenv::TempDir&, TSetupSettings& s) { s.RegFile = "..\\victim\\evil.reg"; },
       in("Apps\\Books"), false,
       [](const testenv::TempDir&) {
         return std::string("Nothing was installed: the RegFile setting \"..\\victim\\evil.reg\" holds \"\\\" or "
                            "\"/\", so it is not the name of a file in the kit folder.");
       }},
      {"ReadMe on another drive",
       [](const testenv::TempDir&, TSetupSettings& s) { s.ReadMe = "D:ReadMe.txt"; },
       in("Apps\\Books"), true,
       [](const testenv::TempDir&) {
         return std::string("Nothing was installed: the ReadMe setting \"D:ReadMe.txt\" holds \":\", so it is not "
                            "the name of a file in the kit folder.");
       }},
      {"a kept folder", nothing, in("Kept"), false,
       folderRefused("Kept",
                     "it is, or holds, the folder <root>\\Kept, which Windows or a user keeps")},
      {"a folder holding a kept one", nothing,
       [](const testenv::TempDir& root) { return root.Path(); }, false,
       [](const testenv::TempDir& root) {
         return "Nothing was installed: the install folder " + root.Path() +
                "\\ cannot be the application's own: it is, or holds, the folder " + root / "Kept" +
                ", which Windows or a user keeps.";
       }},
      {"the Windows folder", nothing, in("Win"), false,
       folderRefused("Win", "it is the Windows folder <root>\\Win")},
      {"the Windows folder, with \"network\"", nothing, in("Win"), true,
       folderRefused("Win", "it is the Windows folder <root>\\Win")},
      {"a folder inside the Windows folder", nothing, in("Win\\System"), false,
       folderRefused("Win\\System", "it lies inside the Windows folder <root>\\Win")},
      {"a new folder inside the Windows folder", nothing, in("Win\\System\\Books"), false,
       folderRefused("Win\\System\\Books", "it would lie inside the Windows folder <root>\\Win")},
      {"a new folder inside a kept folder", nothing, in("Kept\\Books"), false, nullptr},
      {"a name Windows does not allow", nothing, in("Apps\\New\\Bo|oks"), false,
       [](const testenv::TempDir& root) {
         return "Nothing was installed: the install folder " + root / "Apps\\New\\Bo|oks\\" +
                " cannot be made: a name in it holds a character Windows does not allow in names.";
       }},
      {"a drive that does not exist", nothing,
       [freeDrive](const testenv::TempDir&) { return freeDrive + "\\Apps\\Books"; }, false,
       [freeDrive](const testenv::TempDir&) {
         return "Nothing was installed: the install folder " + freeDrive + "\\Apps\\Books\\ cannot be made: the drive " +
                freeDrive + "\\ does not exist.";
       }},
      {"no Uninstall.Exe at the top of the main archive", withoutUninstaller, in("Apps\\Books"),
       false,
       [](const testenv::TempDir& root) {
         return "Nothing was installed: the main archive " + root / "source\\Books.zip" +
                " holds no Uninstall.Exe at its top, so the uninstall entry would start nothing and the "
                "application could not be taken off again.";
       }},
      {"no Uninstall.Exe, with \"network\"", withoutUninstaller, in("Apps\\Books"), true, nullptr},
      {"an [Icons] target leading out", icons("..\\..\\victim\\evil.reg=Evil\r\n"),
       in("Apps\\Books"), false,
       [](const testenv::TempDir&) {
         return std::string("Nothing was installed: the [Icons] target \"..\\..\\victim\\evil.reg\" is not a file "
                            "inside the install folder: it steps up with \"..\".");
       }},
      {"an [Icons] target through a link", icons("Books.exe=Books\r\nLinked\\evil.reg=Evil\r\n"),
       in("Apps\\Books"), false,
       [](const testenv::TempDir&) {
         return std::string("Nothing was installed: the [Icons] target \"Linked\\evil.reg\" is not a file "
                            "inside the install folder: a folder on the way to it, or the file itself, is a link or a folder.");
       }},
      {"an [Icons] target leading out, with \"network\"",
       icons("..\\..\\victim\\evil.reg=Evil\r\n"), in("Apps\\Books"), true, nullptr},
      // A data pass's folder is named after its archive; Windows reads ".. " as "..", which would
      // make and fill the install folder's parent, Apps.
      {"DontReplace whose folder is read as the parent",
       [](const testenv::TempDir&, TSetupSettings& s) { s.DontReplace = ".. .zip"; },
       in("Apps\\Books"), false,
       [](const testenv::TempDir&) {
         return std::string(
             "Nothing was installed: the DontReplace setting \".. .zip\" names the folder "
             "\".. \", which is made of dots only, so it is not a folder inside the install "
             "folder.");
       }},
      {"DontReplace2 whose folder is the parent, with \"network\"",
       [](const testenv::TempDir&, TSetupSettings& s) { s.DontReplace2 = "Sub\\...zip"; },
       in("Apps\\Books"), true,
       [](const testenv::TempDir&) {
         return std::string(
             "Nothing was installed: the DontReplace2 setting \"Sub\\...zip\" names the folder "
             "\"..\", which is made of dots only, so it is not a folder inside the install "
             "folder.");
       }},
      {"DontReplace2 naming a device",
       [](const testenv::TempDir&, TSetupSettings& s) { s.DontReplace2 = "CON.zip"; },
       in("Apps\\Books"), true,
       [](const testenv::TempDir&) {
         return std::string(
             "Nothing was installed: the DontReplace2 setting \"CON.zip\" names the folder "
             "\"CON\", which is a device name, so it is not a folder inside the install "
             "folder.");
       }},
      // Without an extension the pass's folder is the install folder itself.
      {"DontReplace without an extension",
       [](const testenv::TempDir&, TSetupSettings& s) { s.DontReplace = "Extra"; },
       in("Apps\\Books"), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("refuse");
    TSetupSettings settings = SourceFolder(root, "", "");
    testzip::ZipBuilder main;
    main.AddFile("Books.exe", "books").AddFile("Uninstall.exe", "uninstaller");
    main.WriteTo(root / "source\\Books.zip");
    for (const char* folder : {"Kept", "Win\\System", "victim", "Apps\\Books"}) testenv::MakeFolders(root / folder);
    testenv::WriteFile(root / "victim\\evil.reg", "from outside the kit");
    testenv::MakeFolders(root / "Apps\\victim");
    testenv::WriteFile(root / "Apps\\victim\\evil.reg", "the user's");
    testenv::WriteFile(root / "Kept\\canary.txt", "kept");
    testenv::WriteFile(root / "Win\\System\\canary.txt", "Windows'");
    testenv::FolderLink link(root / "Apps\\Books\\Linked", root / "victim");
    c.prepare(root, settings);
    ScriptedWindow window;
    window.kept = ProtectedSet({winlib::ToWide(root / "Kept")}, {winlib::ToWide(root / "Win")});
    const auto before = Tree(root.Path());

    TInstallOutcome outcome = RunInstallProcedure(settings, {c.typed(root), root.Path(), c.network}, window);
    if (c.message) {
      EXPECT_EQ(window.messages, Texts{c.message(root)});
      EXPECT_EQ(outcome, TInstallOutcome::Refused);
      EXPECT_EQ(window.confirmations, 0) << "refused before the confirmation";
      EXPECT_FALSE(window.shellEntries);
      EXPECT_FALSE(window.closed);
      EXPECT_EQ(Tree(root.Path()), before) << "nothing written";
    } else {
      EXPECT_EQ(window.messages, Texts{"1 files extracted.  Installation Complete."});
      EXPECT_EQ(outcome, TInstallOutcome::Completed);
      EXPECT_TRUE(FileExists(c.typed(root) + "\\setup.cfg"));
    }
    EXPECT_EQ(testenv::ReadFile(root / "Apps\\victim\\evil.reg"), "the user's");
    EXPECT_EQ(testenv::ReadFile(root / "victim\\evil.reg"), "from outside the kit");
  }
}

// The install folder's lock is held, shared, from before the first write to the end of the
// passes, whichever way the run ends: while each pass runs, a removal on another workstation
// cannot have the folder, and once the run is over it can.
TEST(InstallProcedureTest, TheRunHoldsTheFoldersLockThroughEveryPass) {
  for (const char* stopping : {"", "Data.zip"}) {
    SCOPED_TRACE(*stopping ? "a pass that fails" : "a run that completes");
    testenv::TempDir root("proc");
    TSetupSettings settings = SourceFolder(root, "Data.zip", "Reports.zip");
    const std::string dir = root / "Apps\\Books\\";
    ScriptedWindow window;
    if (*stopping) window.outcomes[stopping] = Outcome::Fails;
    std::map<std::string, std::string> removalGot;
    window.extracting = [&](const std::string& archive) {
      removalGot[archive] = LockHolder(dir, LockHolder::Kind::Exclusive).Got();
    };
    RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window);
    std::map<std::string, std::string> expected = {{"Books.zip", "busy"}, {"Data.zip", "busy"}};
    if (!*stopping) expected["Reports.zip"] = "busy";
    EXPECT_EQ(removalGot, expected) << testing::PrintToString(window.messages);
    EXPECT_EQ(LockHolder(dir, LockHolder::Kind::Exclusive).Got(), "held") << "after the run";
  }
}

// While a removal holds the folder, OK is refused before anything is written: an earlier
// installation's files stay as they were. Once the removal has gone (killed here, its lock
// with it), the lock file it leaves holds nothing up and OK installs.
TEST(InstallProcedureTest, ARemovalHoldingTheFolderIsWaitedForBeforeAnythingIsWritten) {
  testenv::TempDir root("proc");
  TSetupSettings settings = SourceFolder(root, "Data.zip", "");
  const std::string dir = root / "Apps\\Books\\";
  testenv::MakeFolders(dir + "Data");
  const std::map<std::string, std::string> before = {
      {"setup.cfg", "an earlier installation's"}, {"from Books.zip", "an earlier installation's"},
      {"Data\\people.csv", "the user's"}};
  for (const auto& [file, content] : before) testenv::WriteFile(dir + file, content);

  auto removal = std::make_unique<LockHolder>(dir, LockHolder::Kind::Exclusive);
  ASSERT_EQ(removal->Got(), "held");
  const std::set<std::string> listed = driver::FolderContents(dir);
  ScriptedWindow window;
  EXPECT_EQ(RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window),
            TInstallOutcome::Refused);
  EXPECT_EQ(window.messages,
            Texts{"Books is being uninstalled from " + dir +
                  " on another workstation. Install it again when the uninstallation has finished."});
  EXPECT_FALSE(window.shellEntries);
  EXPECT_FALSE(window.closed);
  EXPECT_EQ(driver::FolderContents(dir), listed);
  EXPECT_EQ(driver::FolderContents(dir + "Data"), std::set<std::string>{"people.csv"});
  for (const auto& [file, content] : before) EXPECT_EQ(testenv::ReadFile(dir + file), content) << file;

  removal.reset();
  window.messages.clear();
  EXPECT_EQ(RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window),
            TInstallOutcome::Completed);
  EXPECT_EQ(window.messages, Texts{"1 files extracted.  Installation Complete."});
  EXPECT_EQ(testenv::ReadFile(dir + "setup.cfg"), "[Settings]\r\n");
}

// A lock file that is a link (here to a file outside the install folder) cannot be held as
// the folder's own: OK is refused before anything is written, and what it leads to stays.
TEST(InstallProcedureTest, ALockFileThatIsALinkRefusesBeforeAnythingIsWritten) {
  testenv::TempDir root("proc");
  TSetupSettings settings = SourceFolder(root, "", "");
  const std::string dir = root / "Apps\\Books\\";
  const std::string canary = root / "canary.txt";
  testenv::MakeFolders(dir);
  testenv::WriteFile(canary, "not the installation's");
  testenv::FolderLink link(dir + kit::kInstallLock, canary);

  ScriptedWindow window;
  EXPECT_EQ(RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window),
            TInstallOutcome::Refused);
  EXPECT_EQ(window.messages,
            Texts{"Setup cannot install into " + dir +
                  ", as it cannot show the other workstations that an installation is running "
                  "there: " + dir + kit::kInstallLock + " is a link or a folder, not a file of its own."});
  EXPECT_EQ(driver::FolderContents(dir), std::set<std::string>{kit::kInstallLock});
  EXPECT_EQ(testenv::ReadFile(canary), "not the installation's");
}

// Past the 259 characters that the ANSI calls take, a kit's file would look missing and a
// deep install folder would give an uninstall entry the uninstaller cannot start from: OK is
// refused with the path and its length, before anything is made. The kit's files are there,
// written through the wide calls, and the archive is never asked for.
TEST(InstallProcedureTest, APathLongerThanWindowsAllowsIsRefusedWithItsLength) {
  struct Case {
    const char* name;
    std::size_t folderLength;  // of the kit folder, without its trailing "\"
    const char* zipName;
    std::size_t installLength;  // of the install folder typed
    const char* tooLong;       // below the kit folder, or "<install>" + a name below it
    std::size_t length;
  };
  const Case cases[] = {
      {"the archive, in a kit folder of 249 characters", 249, "Books_1.zip", 60, "Books_1.zip", 261},
      {"Setup.Cfg, in a kit folder of 250", 250, "Books.zip", 60, "Setup.Cfg", 260},
      {"UNZDLL.DLL, in a kit folder of 249 with a short archive name", 249, "B.zip", 60, "UNZDLL.DLL", 260},
      {"Uninstall.Exe of the install folder", 60, "Books.zip", 248, "<install>Uninstall.Exe", 262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("proc");
    auto padded = [&](const std::string& lead, std::size_t length) {
      return root / lead + std::string(length - (root / lead).size(), 'p');
    };
    const std::string source = padded("source", c.folderLength) + "\\";
    const std::string install = padded("Apps", c.installLength);
    ASSERT_TRUE(::CreateDirectoryW(winlib::ToWide(source).c_str(), nullptr));
    for (const std::string& name : {std::string(c.zipName), std::string("Setup.Cfg")}) {
      winlib::FileHandle file(::CreateFileW((L"\\\\?\\" + winlib::ToWide(source + name)).c_str(), GENERIC_WRITE,
                                            0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(file) << name;
    }
    TSetupSettings settings;
    settings.AppName = "Books";
    settings.SourceDir = source;
    settings.ZipFile = source + c.zipName;
    ScriptedWindow window;
    std::vector<std::string> extracted;
    window.extracting = [&](const std::string& archive) { extracted.push_back(archive); };

    EXPECT_EQ(RunInstallProcedure(settings, {install, root.Path(), false}, window), TInstallOutcome::Refused);
    std::string path = c.tooLong;
    if (path.starts_with("<install>")) {
      path = install + "\\" + path.substr(9);
      EXPECT_EQ(window.messages, Texts{"Nothing was installed: the install folder " + install +
                                       "\\ cannot hold its files: " + path + " is longer than Windows allows: " +
                                       std::to_string(c.length) + " characters."});
    } else {
      path = source + path;
      EXPECT_EQ(window.messages, Texts{"Nothing was installed: " + path + " is longer than Windows allows: " +
                                       std::to_string(c.length) + " characters."});
    }
    EXPECT_EQ(path.size(), c.length);
    EXPECT_EQ(window.confirmations, 0);
    EXPECT_TRUE(extracted.empty());
    EXPECT_FALSE(FolderExists(install));
  }
}

}  // namespace
