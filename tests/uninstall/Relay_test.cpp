// The relay folder end to end: what relay mode makes in the temporary folder, what the next
// relay run clears there, and that nothing is left to a restart.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "tests/common/FolderLink.h"
#include "tests/uninstall/InstalledApp.h"
#include "tests/uninstall/Sids.h"
#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::Answer;
using uninstall_test::InstalledApp;
using uninstall_test::kOkCancel;
using uninstall_test::kYesNo;
using uninstall_test::Question;
using uninstall_test::ProcessUser;
using uninstall_test::Sid;
using uninstall_test::SidBytes;
using uninstall_test::WellKnown;

namespace {

// Answers the question with No and the closing box, and checks the removal run's end.
void AnswerNoAndFinish(const InstalledApp& app) {
  Answer("Uninstall", Question(app.appDir), kYesNo, "No");
  uninstall_test::Finish(app.appName);
}

// The security of Path as the system reports it: a DACL of allowing entries for the user,
// Administrators or SYSTEM only, none of them inherited, and one of the first two as owner.
// Wine keeps no descriptor for files: it reports one made from the Unix permission bits, with
// the owner and SYSTEM always, and Everyone whenever others may read, which a folder made with
// the temporary folder's security shows.
void ExpectOnlyOwnPrincipals(const std::string& path) {
  const Sid user = ProcessUser(), administrators = WellKnown(WinBuiltinAdministratorsSid);
  const std::vector<Sid> allowed = {user, administrators, WellKnown(WinLocalSystemSid)};
  PSID owner = nullptr;
  ACL* dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                    nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr) << "no DACL grants everyone everything";
  EXPECT_GT(dacl->AceCount, 0u);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << "entry " << i;
    EXPECT_FALSE(entry->Header.AceFlags & INHERITED_ACE) << "entry " << i;
    Sid sid = SidBytes(&entry->SidStart);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), sid), allowed.end())
        << "entry " << i << " grants someone else";
  }
  Sid ownerSid = SidBytes(owner);
  EXPECT_TRUE(ownerSid == user || ownerSid == administrators);
  ::LocalFree(sd);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The system's list of files to rename or delete at the next restart, as one block of
// zero-ended names in lower case: each source is followed by its target, empty for a deletion.
std::string PendingAtRestart() {
  winlib::RegKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS) {
    return "";
  }
  DWORD size = 0;
  ::RegQueryValueExA(key.get(), "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
  std::string data(size, '\0');
  if (::RegQueryValueExA(key.get(), "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
    data.clear();
  }
  return Lower(data);
}

bool IsLink(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A folder holding what relay mode puts there: the uninstaller and a configuration.
void MakeCopy(const std::string& folder, const std::string& config) {
  testenv::MakeFolders(folder);
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "Uninstall.exe").c_str(),
                          (folder + "\\uninstall.exe").c_str(), FALSE));
  testenv::WriteFile(folder + "\\uninstall.cfg", config);
}

bool HoldsCopy(const std::string& folder) {
  return FileExists(folder + "\\uninstall.exe") && FileExists(folder + "\\uninstall.cfg");
}

class RelayTest : public ::testing::Test {
 protected:
  InstalledApp app;
};

TEST_F(RelayTest, RelayFolderAndItsFilesAreOpenToTheRunAlone) {
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  // The copy waits at its question with its folder as relay mode left it.
  ASSERT_TRUE(driver::Window::WaitFor("Uninstall"));
  std::vector<std::string> relay = app.RelayFolders();
  ASSERT_EQ(relay.size(), 1u);
  for (const std::string& path :
       {relay[0], relay[0] + "\\uninstall.exe", relay[0] + "\\uninstall.cfg"}) {
    SCOPED_TRACE(path);
    ExpectOnlyOwnPrincipals(path);
  }
  AnswerNoAndFinish(app);
}

TEST_F(RelayTest, NextRelayRemovesOnlyEarlierRelayFoldersNoLongerInUse) {
  app.Install();
  const std::string stale = app.tempDir + "\\uninst-00000000000000aa";
  MakeCopy(stale, app.Config());

  struct LookAlike {
    const char* name;
    const char* folder;
  };
  const LookAlike lookAlikes[] = {
      {"15 digits", "uninst-0123456789abcde"},
      {"17 digits", "uninst-0123456789abcdef0"},
      {"not a hex digit", "uninst-0123456789abcdeg"},
      {"an extension", "uninst-0123456789abcdef.old"},
  };
  for (const LookAlike& l : lookAlikes) MakeCopy(app.tempDir + "\\" + l.folder, app.Config());

  // A link with a relay folder's name, leading to a folder that holds the same files.
  const std::string canary = app.root / "canary";
  MakeCopy(canary, app.Config());
  testenv::WriteFile(canary + "\\notes.txt", "not the uninstaller's");
  testenv::FolderLink link(app.tempDir + "\\uninst-fedcba9876543210", canary);

  // Relay-named folders whose files are links to files elsewhere (Wine lists a link to a file
  // as a plain file): one whose uninstall.exe is a link stays whole, one whose uninstall.cfg is
  // loses its real program; what the links lead to stays in both.
  const std::string targets = app.root / "targets";
  testenv::MakeFolders(targets);
  for (const char* file : {"program.exe", "settings.cfg", "notes.txt"}) {
    testenv::WriteFile(targets + "\\" + file, "not the uninstaller's");
  }
  const std::string linkedProgram = app.tempDir + "\\uninst-00000000000000bb";
  testenv::MakeFolders(linkedProgram);
  testenv::FolderLink program(linkedProgram + "\\uninstall.exe", targets + "\\program.exe");
  testenv::FolderLink notes(linkedProgram + "\\notes.txt", targets + "\\notes.txt");
  const std::string linkedConfig = app.tempDir + "\\uninst-00000000000000cc";
  MakeCopy(linkedConfig, app.Config());
  ASSERT_TRUE(::DeleteFileA((linkedConfig + "\\uninstall.cfg").c_str()));
  testenv::FolderLink config(linkedConfig + "\\uninstall.cfg", targets + "\\settings.cfg");

  // A copy still at work: a removal run without AppPath waits at its closing box.
  const std::string busy = app.tempDir + "\\uninst-1111111111111111";
  const std::string busyName = testenv::UniqueName("Busy");
  MakeCopy(busy, "[Settings]\r\nAppName=" + busyName + "\r\n");
  driver::Process running = driver::Process::Start(busy + "\\uninstall.exe", "", app.root.Path());
  ASSERT_TRUE(driver::Window::WaitFor("Finished"));

  EXPECT_EQ(app.Start().WaitExit(), 0u);
  EXPECT_FALSE(FolderExists(stale)) << "an earlier relay folder";
  for (const LookAlike& l : lookAlikes) {
    SCOPED_TRACE(l.name);
    EXPECT_TRUE(HoldsCopy(app.tempDir + "\\" + l.folder));
  }
  EXPECT_TRUE(IsLink(link.Path())) << "the link stays";
  EXPECT_TRUE(HoldsCopy(canary) && FileExists(canary + "\\notes.txt")) << "behind the link";
  EXPECT_TRUE(HoldsCopy(busy)) << "the folder of the copy at work";
  for (const char* file : {"program.exe", "settings.cfg", "notes.txt"}) {
    EXPECT_TRUE(FileExists(targets + "\\" + file)) << file;
  }
  EXPECT_TRUE(FileExists(linkedProgram + "\\uninstall.exe") && FileExists(linkedProgram + "\\notes.txt"))
      << "a folder whose program is a link stays whole";
  EXPECT_FALSE(FileExists(linkedConfig + "\\uninstall.exe"));
  EXPECT_TRUE(FileExists(linkedConfig + "\\uninstall.cfg")) << "the link stays";

  Answer("Finished", busyName + " has been Uninstalled.", kOkCancel, "OK");
  EXPECT_EQ(running.WaitExit(), 0u);
  AnswerNoAndFinish(app);
}

// The host's folders are case-sensitive under Wine: "TMP" beside the temporary folder "tmp"
// holds relay-named folders of its own, and the links in the earlier relay folders lead to
// their files by the same names. What the links lead to stays; the links stay with them.
TEST_F(RelayTest, NextRelayKeepsWhatLinksLeadToInATwinOfTheTemporaryFolder) {
  app.Install();
  const std::string twin = app.root / "TMP";
  testenv::MakeCaseTwin(twin, true);
  const char* const stale[] = {"uninst-00000000000000dd", "uninst-00000000000000ee"};
  for (const char* folder : stale) {
    testenv::MakeFolders(twin + "\\" + folder);
    for (const char* file : {"uninstall.exe", "uninstall.cfg", "notes.txt"}) {
      testenv::WriteFile(twin + "\\" + folder + "\\" + file, "not the uninstaller's");
    }
  }
  // One holds a real program, so the rest of it would go; the other's program is a link.
  const std::string real = app.tempDir + "\\" + stale[0], linked = app.tempDir + "\\" + stale[1];
  MakeCopy(real, app.Config());
  ASSERT_TRUE(::DeleteFileA((real + "\\uninstall.cfg").c_str()));
  testenv::FolderLink config(real + "\\uninstall.cfg", twin + "\\" + stale[0] + "\\uninstall.cfg");
  testenv::FolderLink notes(real + "\\notes.txt", twin + "\\" + stale[0] + "\\notes.txt");
  testenv::MakeFolders(linked);
  testenv::FolderLink program(linked + "\\uninstall.exe", twin + "\\" + stale[1] + "\\uninstall.exe");

  EXPECT_EQ(app.Start().WaitExit(), 0u);
  for (const char* folder : stale) {
    for (const char* file : {"uninstall.exe", "uninstall.cfg", "notes.txt"}) {
      std::string canary = twin + "\\" + folder + "\\" + file;
      EXPECT_TRUE(FileExists(canary)) << canary;
    }
  }
  EXPECT_FALSE(FileExists(real + "\\uninstall.exe")) << "the earlier relay folder's own program";
  EXPECT_TRUE(FileExists(real + "\\uninstall.cfg") && FileExists(real + "\\notes.txt"))
      << "the links stay";
  EXPECT_TRUE(FileExists(linked + "\\uninstall.exe")) << "the link stays";
  AnswerNoAndFinish(app);
}

// Relay mode records AppPath in setup.cfg, which a user who can write the install folder may
// have replaced by a link to a file elsewhere (a hard link needs no privilege): the line goes
// into setup.cfg itself, exactly as the profile functions write it, and into the copy the
// removal run reads, while the file the link led to keeps every byte.
TEST(RelaySetupCfgTest, SetupCfgThatIsALinkGainsTheLineAndWhatItLedToDoesNot) {
  struct Case {
    const char* name;
    bool hardLink;
  };
  const Case cases[] = {{"a symbolic link", false}, {"a hard link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    app.Install();
    const std::string setupCfg = app.appDir + "\\setup.cfg";
    const std::string outside = app.root / "outside";
    const std::string canary = outside + "\\settings.ini";
    testenv::MakeFolders(outside);
    testenv::WriteFile(canary, app.Config());
    // What the profile functions make of a plain setup.cfg.
    const std::string plain = app.root / "plain.cfg";
    testenv::WriteFile(plain, app.Config());
    ASSERT_TRUE(::WritePrivateProfileStringA("Settings", "AppPath", app.appDir.c_str(), plain.c_str()));
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, plain.c_str());
    const std::string expected = testenv::ReadFile(plain);

    ASSERT_TRUE(::DeleteFileA(setupCfg.c_str()));
    std::unique_ptr<testenv::FolderLink> link;
    if (c.hardLink) {
      ASSERT_TRUE(::CreateHardLinkA(setupCfg.c_str(), canary.c_str(), nullptr));
    } else {
      link = std::make_unique<testenv::FolderLink>(setupCfg, canary);
    }

    EXPECT_EQ(app.Start().WaitExit(), 0u);
    ASSERT_TRUE(driver::Window::WaitFor("Uninstall"));
    EXPECT_EQ(testenv::ReadFile(canary), app.Config()) << "the file outside gained the line";
    EXPECT_EQ(driver::FolderContents(outside), std::set<std::string>{"settings.ini"});
    EXPECT_EQ(testenv::ReadFile(setupCfg), expected);
    EXPECT_NE(winlib::IdentityOf(winlib::ToWide(setupCfg), true),
              winlib::IdentityOf(winlib::ToWide(canary), true))
        << "setup.cfg still leads to the file outside";
    std::vector<std::string> relay = app.RelayFolders();
    ASSERT_EQ(relay.size(), 1u);
    EXPECT_EQ(testenv::ReadFile(relay[0] + "\\uninstall.cfg"), expected);
    AnswerNoAndFinish(app);
  }
}

// Nothing is left to the restart: a deletion by path carried out then would follow a link put
// in the folder's place. The folder waits for the next relay run, which removes it.
TEST_F(RelayTest, CopyLeavesItsRelayFolderToTheNextRelayAndNothingToTheRestart) {
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  AnswerNoAndFinish(app);
  std::vector<std::string> relay = app.RelayFolders();
  ASSERT_EQ(relay.size(), 1u);
  EXPECT_TRUE(HoldsCopy(relay[0]));
  EXPECT_EQ(PendingAtRestart().find(Lower(relay[0])), std::string::npos);

  EXPECT_EQ(app.Start().WaitExit(), 0u);
  AnswerNoAndFinish(app);
  std::vector<std::string> next = app.RelayFolders();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NE(next[0], relay[0]) << "the earlier folder went, the new one waits";

  // A removal run from any other folder must leave that folder alone: from the install folder
  // itself (an uninstall.cfg beside the program there), and from a folder that has a relay
  // folder's name but is not in the temporary folder.
  struct Elsewhere {
    const char* name;
    std::string folder;
    const char* program;
  };
  const Elsewhere places[] = {
      {"the install folder", app.appDir, "Uninstall.exe"},
      {"a relay folder's name outside the temporary folder", app.root / "uninst-0123456789abcdef",
       "uninstall.exe"},
  };
  MakeCopy(places[1].folder, app.Config());
  for (const Elsewhere& place : places) {
    SCOPED_TRACE(place.name);
    std::string uninstallCfg = place.folder + "\\uninstall.cfg";
    testenv::WriteFile(uninstallCfg, app.Config());
    ::WritePrivateProfileStringA("Settings", "AppPath", app.appDir.c_str(), uninstallCfg.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, uninstallCfg.c_str());
    driver::Process removal = app.StartIn(place.folder, place.program);
    AnswerNoAndFinish(app);
    EXPECT_EQ(removal.WaitExit(), 0u);
    EXPECT_EQ(PendingAtRestart().find(Lower("\\??\\" + place.folder)), std::string::npos);
    EXPECT_TRUE(FileExists(place.folder + "\\" + place.program) && FileExists(uninstallCfg));
  }
}

}  // namespace
