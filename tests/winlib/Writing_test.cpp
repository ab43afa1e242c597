// The guarded writing on the real file system under Wine: a file written over each kind of
// entry that can stand in its place (a link and a hard link to a canary outside the folder, a
// folder, a read-only file), a folder that is itself a link, names that would reach elsewhere,
// and a temporary file swapped while a writer that takes only a path has it.
#include "winlib/Writing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/Wide.h"

using testenv::FileExists;
using testenv::FolderExists;
using winlib::ToWide;

namespace {

const std::string kCanary = "the user's own, outside the folder";

std::optional<winlib::FileIdentity> Identity(const std::string& path) {
  return winlib::IdentityOf(ToWide(path), true);
}

DWORD Links(const std::string& path) {
  winlib::FileHandle file(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return 0;
  return info.nNumberOfLinks;
}

std::string Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const winlib::Error& e) {
    return e.what();
  }
  return "<nothing raised>";
}

// A folder to write into beside a folder of canaries outside it.
class WritingTest : public ::testing::Test {
 public:
  WritingTest() {
    testenv::MakeFolders(folder);
    testenv::MakeFolders(outside);
    testenv::WriteFile(canary, kCanary);
  }
  ~WritingTest() override { links.clear(); }

  void ExpectCanaryIntact() const {
    EXPECT_EQ(FileExists(canary) ? testenv::ReadFile(canary) : "<gone>", kCanary);
    EXPECT_EQ(driver::FolderContents(outside), std::set<std::string>{"canary.txt"});
  }
  // What is in the folder besides Expected: a temporary file left behind shows here.
  void ExpectFolderHolds(const std::set<std::string>& expected) const {
    EXPECT_EQ(driver::FolderContents(folder), expected);
  }
  // Target holds Content as a file of its own: not the canary by another name.
  void ExpectPlainFile(const std::string& target, const std::string& content) const {
    ASSERT_TRUE(FileExists(target));
    EXPECT_EQ(testenv::ReadFile(target), content);
    EXPECT_NE(Identity(target), Identity(canary)) << "the name still leads to the canary";
    EXPECT_EQ(Links(target), 1u);
  }
  void Link(const std::string& at, const std::string& to) {
    links.push_back(std::make_unique<testenv::FolderLink>(at, to));
  }

  testenv::TempDir root{"wr"};
  std::string folder = root / "App";
  std::string outside = root / "outside";
  std::string canary = outside + "\\canary.txt";
  std::string target = folder + "\\setup.cfg";
  std::vector<std::unique_ptr<testenv::FolderLink>> links;
};

TEST_F(WritingTest, ReplacesTheEntryItselfWhateverStandsInItsPlace) {
  struct Case {
    const char* name;
    std::function<void(WritingTest&)> place;
  };
  const Case cases[] = {
      {"nothing", [](WritingTest&) {}},
      {"a plain file", [](WritingTest& t) { testenv::WriteFile(t.target, "old"); }},
      {"a symbolic link to a file outside", [](WritingTest& t) { t.Link(t.target, t.canary); }},
      {"a hard link to a file outside",
       [](WritingTest& t) {
         ASSERT_TRUE(::CreateHardLinkA(t.target.c_str(), t.canary.c_str(), nullptr));
         ASSERT_EQ(Links(t.canary), 2u);
       }},
      {"a name in another letter case",
       [](WritingTest& t) { testenv::WriteFile(t.folder + "\\SETUP.CFG", "old"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.place(*this);
    winlib::WriteFolder into(ToWide(folder + "\\"));
    winlib::WriteWholeFile(into, L"setup.cfg", "[Settings]\r\nAppName=Books\r\n");
    ExpectPlainFile(target, "[Settings]\r\nAppName=Books\r\n");
    ExpectCanaryIntact();
    EXPECT_EQ(driver::FolderContents(folder).size(), 1u) << "one file, no temporary left";
    links.clear();
    testenv::RemoveTree(folder);
    testenv::MakeFolders(folder);
  }
}

TEST_F(WritingTest, CopyKeepsTheBytesTimeAndReadOnlyMarkOfItsSource) {
  const std::string source = root / "Setup.Cfg";
  std::string bytes = "[Settings]\r\nAppName=Books\r\n";
  bytes += std::string(200000, 'x');  // more than one piece of the copy's reading
  testenv::WriteFile(source, bytes);
  FILETIME time{0x12345600, 0x01d00000};
  {
    winlib::FileHandle file(::CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && ::SetFileTime(file.get(), nullptr, nullptr, &time));
  }
  ASSERT_TRUE(::SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY));
  Link(target, canary);

  winlib::CopyIntoFolder(ToWide(source), ToWide(folder), L"setup.cfg");
  ExpectPlainFile(target, bytes);
  ExpectCanaryIntact();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, time.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, time.dwHighDateTime);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What refuses leaves the entry and everything outside as they were, and no temporary file.
TEST_F(WritingTest, RefusesAFolderAReadOnlyFileAndNamesThatLeadElsewhere) {
  struct Case {
    const char* name;
    std::wstring fileName;
    std::function<void(WritingTest&)> place;
    std::function<std::string(const WritingTest&)> raised;
    std::set<std::string> left;  // the folder's entries afterwards
  };
  const Case cases[] = {
      {"a folder in the file's place", L"setup.cfg",
       [](WritingTest& t) {
         testenv::MakeFolders(t.target);
         testenv::WriteFile(t.target + "\\inside.txt", "kept");
       },
       [](const WritingTest& t) { return "NtSetInformationFile(" + t.target + "): Access denied."; },
       {"setup.cfg"}},
      {"a link to a folder outside in the file's place", L"setup.cfg",
       [](WritingTest& t) { t.Link(t.target, t.outside); },
       [](const WritingTest& t) { return "NtSetInformationFile(" + t.target + "): Access denied."; },
       {"setup.cfg"}},
      {"a read-only file", L"setup.cfg",
       [](WritingTest& t) {
         testenv::WriteFile(t.target, "old");
         ASSERT_TRUE(::SetFileAttributesA(t.target.c_str(), FILE_ATTRIBUTE_READONLY));
       },
       [](const WritingTest& t) { return "NtSetInformationFile(" + t.target + "): Access denied."; },
       {"setup.cfg"}},
      {"a name that climbs out", L"..\\outside\\canary.txt", [](WritingTest&) {},
       [](const WritingTest& t) {
         return t.folder + "\\..\\outside\\canary.txt is not the name of a file in " + t.folder;
       },
       {}},
      {"a name that goes into a folder", L"Sub\\setup.cfg",
       [](WritingTest& t) { testenv::MakeFolders(t.folder + "\\Sub"); },
       [](const WritingTest& t) {
         return t.folder + "\\Sub\\setup.cfg is not the name of a file in " + t.folder;
       },
       {"Sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.place(*this);
    winlib::WriteFolder into(ToWide(folder));
    EXPECT_EQ(Raised([&] { winlib::WriteWholeFile(into, c.fileName, "new"); }), c.raised(*this));
    ExpectCanaryIntact();
    ExpectFolderHolds(c.left);
    if (FileExists(target)) {
      EXPECT_EQ(testenv::ReadFile(target), "old");
      ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    if (FolderExists(target) && !links.empty()) {
      EXPECT_FALSE(FileExists(target + "\\inside.txt"));
    } else if (FolderExists(target)) {
      EXPECT_EQ(testenv::ReadFile(target + "\\inside.txt"), "kept");
    }
    links.clear();
    testenv::RemoveTree(folder);
    testenv::MakeFolders(folder);
  }
}

TEST_F(WritingTest, AFolderThatIsALinkIsNotWrittenInto) {
  const std::string link = root / "Linked";
  Link(link, outside);
  for (const std::string& path : {link, link + "\\"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Raised([&] { winlib::WriteFolder into(ToWide(path)); }),
              link + " is a link to another place, not a folder of its own");
  }
  EXPECT_EQ(Raised([&] { winlib::CopyIntoFolder(ToWide(canary), ToWide(link), L"copy.txt"); }),
            link + " is a link to another place, not a folder of its own");
  ExpectCanaryIntact();
  EXPECT_EQ(Raised([&] { winlib::WriteFolder into(ToWide(root / "absent")); }).rfind(
                "CreateFileW(" + root / "absent" + "): ", 0),
            0u);
  EXPECT_EQ(Raised([&] { winlib::WriteFolder into(ToWide(canary)); }), canary + " is not a folder");
}

// Windows opens a folder by any spelling of its name, and so does Wine on a host folder that
// keeps letter case: a folder typed in another case than the disk's is the same folder.
TEST_F(WritingTest, AFolderNamedInAnotherLetterCaseIsWrittenInto) {
  winlib::WriteWholeFile(winlib::WriteFolder(ToWide(root / "APP")), L"setup.cfg", "typed in capitals");
  ExpectPlainFile(target, "typed in capitals");
  ExpectFolderHolds({"setup.cfg"});
}

// A writer that takes only a path (the profile functions) has the temporary file between Lend
// and Reclaim. Whatever has been put in its place by then is refused and left alone: neither
// the link nor what it leads to is deleted, and the final name is not touched.
TEST_F(WritingTest, TemporaryFileSwappedWhileLentIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(WritingTest&, const std::string& temporary)> swap;
  };
  const Case cases[] = {
      {"a symbolic link", [](WritingTest& t, const std::string& temporary) { t.Link(temporary, t.canary); }},
      {"a hard link",
       [](WritingTest& t, const std::string& temporary) {
         ASSERT_TRUE(::CreateHardLinkA(temporary.c_str(), t.canary.c_str(), nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::WriteFile(target, "old");
    std::string temporary;
    {
      winlib::WriteFolder into(ToWide(folder));
      winlib::NewFile file(into, L"setup.cfg");
      file.Write("new");
      temporary = winlib::FromWide(file.Lend());
      EXPECT_EQ(testenv::ReadFile(temporary), "new");
      ASSERT_TRUE(::DeleteFileA(temporary.c_str()));
      c.swap(*this, temporary);
      EXPECT_EQ(Raised([&] { file.Reclaim(); }), temporary + " was replaced while it was written");
    }
    ExpectCanaryIntact();
    EXPECT_EQ(testenv::ReadFile(target), "old");
    EXPECT_TRUE(FileExists(temporary)) << "what was put there stays";
    links.clear();
    ::DeleteFileA(temporary.c_str());
  }

  // Lent and never reclaimed, as when the writer fails: the file made is deleted.
  {
    winlib::WriteFolder into(ToWide(folder));
    winlib::NewFile file(into, L"setup.cfg");
    file.Lend();
  }
  ExpectFolderHolds({"setup.cfg"});
  // Lent and reclaimed untouched: committed as usual.
  {
    winlib::WriteFolder into(ToWide(folder));
    winlib::NewFile file(into, L"setup.cfg");
    file.Write("[Settings]\r\nAppName=Books\r\n");
    std::string path = winlib::FromWide(file.Lend());
    ASSERT_TRUE(::WritePrivateProfileStringA("Settings", "AppPath", "C:\\Apps", path.c_str()));
    file.Reclaim();
    file.Commit();
  }
  ExpectPlainFile(target, "[Settings]\r\nAppName=Books\r\nAppPath=C:\\Apps\r\n");
  ExpectFolderHolds({"setup.cfg"});
}

}  // namespace
