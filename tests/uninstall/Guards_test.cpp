// The decisions on what the uninstaller may delete, called directly with the paths and names
// a configuration could hold.
#include "guards/Guards.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "guards/ProtectedFolders.h"
#include "kit/NameRules.h"
#include "tests/common/CreateFileRecorder.h"
#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "winlib/Wide.h"

namespace {

using guards::CollectProtectedFolders;
using guards::FolderToDelete;
using guards::FolderVerdict;
using guards::IconTargetPath;
using guards::ProgramGroupFolder;
using guards::ProtectedFolders;
using guards::ProtectedSet;
using guards::UninstallEntryKey;
using kit::FolderPathProblem;
using Maybe = std::optional<std::string>;
const Maybe kNone = std::nullopt;

// The guards take text as the programs widen it where they read it.
std::wstring W(const std::string& text) { return winlib::ToWide(text); }
std::wstring W(const char* text) { return winlib::ToWide(text); }
std::optional<std::wstring> W(const Maybe& text) {
  return text ? std::optional<std::wstring>(W(*text)) : std::nullopt;
}

std::string Shell(int csidl) {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::string Known(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string text;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
    text = winlib::FromWide(path);
  }
  ::CoTaskMemFree(path);
  return text;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string Lower(std::string text) {
  ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string Slashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

std::string Parent(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// Folders the system or a user keeps, each by one way in. None is refused for its text.
TEST(FolderGuardTest, RefusesWhatTheSystemKeepsByWhatItIsOnDisk) {
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  char temp[MAX_PATH + 1];
  ::GetTempPathA(MAX_PATH, temp);
  std::string profile = Shell(CSIDL_PROFILE);
  std::string programFiles = Shell(CSIDL_PROGRAM_FILES);
  testenv::TempDir dir("guard");
  // A link to the Windows folder: the link itself is refused for being one, and a folder
  // reached through it for what it is.
  testenv::FolderLink toWindows(dir / "ToWindows", windows);
  testenv::MakeFolders(std::string(windows) + "\\GuardTestInside");
  // And a link to a folder nobody keeps: only being a link refuses it.
  testenv::MakeFolders(dir / "Plain");
  testenv::FolderLink toPlain(dir / "ToPlain", dir / "Plain");
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> refused = {
      {"drive root", "C:\\"},
      {"drive root with slash", "C:/"},
      {"share root", "\\\\server\\share"},
      {"Windows folder", windows},
      {"Windows folder in other case, with slashes", Slashes(Lower(windows)) + "/"},
      {"inside the Windows folder", std::string(windows) + "\\GuardTestInside"},
      {"Fonts", std::string(windows) + "\\Fonts"},
      {"system folder", Shell(CSIDL_SYSTEM)},
      {"program files", programFiles},
      {"common files", Known(FOLDERID_ProgramFilesCommon)},
      {"ProgramData", Known(FOLDERID_ProgramData)},
      {"profile", profile},
      {"profiles root", Parent(profile)},
      {"Public", Known(FOLDERID_Public)},
      {"Downloads", Known(FOLDERID_Downloads)},
      {"Favorites", Known(FOLDERID_Favorites)},
      {"Pictures", Known(FOLDERID_Pictures)},
      {"temporary folder", temp},
      {"Programs folder", Shell(CSIDL_PROGRAMS)},
      {"Startup inside Programs", Shell(CSIDL_STARTUP)},
      {"above the Programs folder", Parent(Shell(CSIDL_PROGRAMS))},
      {"desktop", Shell(CSIDL_DESKTOPDIRECTORY)},
      {"documents", Shell(CSIDL_PERSONAL)},
      // Windows drops a trailing dot or blank, so these are the kept folders themselves.
      {"Windows folder with a trailing dot", std::string(windows) + "."},
      {"Windows folder with a trailing blank", std::string(windows) + " \\"},
      {"program files with a trailing dot", programFiles + "."},
      {"32-bit program files through a \".\" part", Shell(CSIDL_PROGRAM_FILESX86) + "\\."},
  };
  refused.push_back({"link to the Windows folder", dir / "ToWindows"});
  refused.push_back({"Fonts through a link", dir / "ToWindows\\Fonts"});
  refused.push_back({"inside Windows through a link", dir / "ToWindows\\GuardTestInside"});
  refused.push_back({"link to a folder nobody keeps", dir / "ToPlain"});
  const ProtectedSet& kept = ProtectedFolders();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.path);
    ASSERT_FALSE(c.path.empty());
    FolderVerdict verdict = FolderToDelete(W(c.path), kept);
    EXPECT_FALSE(verdict.allowed()) << verdict.folder;
    EXPECT_EQ(FolderPathProblem(c.path), nullptr) << "refused on disk, not for its text";
  }
  // And the texts that never reach the disk.
  for (std::string path : {std::string(), std::string("C:"), std::string("C:Apps\\Books"),
                           std::string("\\Apps\\Books"), std::string("Apps\\Books"), std::string("."),
                           std::string("\\\\server"), std::string("\\\\?\\C:\\Apps\\Books"),
                           std::string("C:\\Apps\\.."), std::string(windows) + "\\system32\\..",
                           std::string("C:\\Apps/../Other"), std::string("C:/Apps/.."),
                           std::string(windows) + "/system32/..",
                           std::string(windows) + "\\system32\\.. ", std::string(windows) + "\\...",
                           std::string("C:\\Program File?"), std::string("C:\\vic*")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(FolderToDelete(W(path), kept).allowed());
  }
  testenv::RemoveTree(std::string(windows) + "\\GuardTestInside");

  testenv::MakeFolders(dir / "App");
  testenv::MakeFolders(programFiles + "\\GuardTestVendor");
  const std::pair<std::string, std::string> allowed[] = {
      {dir / "App", dir / "App"},
      {dir / "App\\", dir / "App"},
      {Slashes(dir / "App"), dir / "App"},
      {dir / "Missing", dir / "Missing"},
      {programFiles + "\\GuardTestVendor", WithoutSlash(programFiles) + "\\GuardTestVendor"},
  };
  for (const auto& [path, folder] : allowed) {
    SCOPED_TRACE(path);
    FolderVerdict verdict = FolderToDelete(W(path), kept);
    EXPECT_EQ(verdict.refusal, "");
    EXPECT_EQ(verdict.folder, W(folder));
  }
  testenv::RemoveTree(programFiles + "\\GuardTestVendor");
}

// A share's root is \\server\share, not \\server: Wine cannot examine a share, so a path on
// one that is not taken for a root is refused for another reason or allowed as missing.
TEST(FolderGuardTest, TheRootIsTheDriveOrTheShareNotTheServer) {
  const char* kRoot = "it is the root of a drive or a share";
  struct Case {
    const char* name;
    const char* path;
    const char* refusal;  // nullptr: anything but the root's refusal
  };
  const Case cases[] = {
      {"drive root", "C:\\", kRoot},
      {"drive root with slash", "C:/", kRoot},
      {"root of a drive that is not there", "M:\\", kRoot},
      {"share root", "\\\\server\\share", kRoot},
      {"share root with a separator", "\\\\server\\share\\", kRoot},
      {"share root with slashes", "//server/share/", kRoot},
      {"share root, mixed separators", "\\\\server/share", kRoot},
      {"the server alone", "\\\\server", kRoot},
      {"folder on a share", "\\\\server\\share\\app", nullptr},
      {"folder on a share with slashes", "//server/share/app/", nullptr},
      {"folder deeper on a share", "\\\\server\\share\\app\\sub", nullptr},
      {"folder on a drive", "M:\\app", nullptr},
      {"raw UNC form of a share root", "\\\\?\\UNC\\server\\share", "a name in it holds a wildcard"},
      {"device UNC form of a share root", "\\\\.\\UNC\\server\\share", "it is a device path, not a folder"},
  };
  const ProtectedSet kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.path);
    FolderVerdict verdict = FolderToDelete(W(c.path), kept);
    if (c.refusal != nullptr) {
      EXPECT_EQ(verdict.refusal, c.refusal);
    } else {
      EXPECT_NE(verdict.refusal, kRoot);
    }
  }
}

// The folder to delete is opened as itself, so that a link is judged as the link; the folders
// above it are followed, so that a way through a link into the Windows folder is seen.
TEST(FolderGuardTest, OpensTheFolderAsItselfAndFollowsTheFoldersAboveIt) {
  testenv::TempDir dir("flags");
  testenv::MakeFolders(dir / "App");
  FolderVerdict verdict;
  {
    testenv::CreateFileRecorder recorder;
    verdict = FolderToDelete(W(dir / "App"), ProtectedSet());
  }
  EXPECT_EQ(verdict.refusal, "");
  std::vector<DWORD> itself = testenv::CreateFileRecorder::FlagsOf(dir / "App");
  std::vector<DWORD> above = testenv::CreateFileRecorder::FlagsOf(dir.Path());
  ASSERT_FALSE(itself.empty()) << "the folder was not opened";
  ASSERT_FALSE(above.empty()) << "the folder above was not opened";
  for (DWORD flags : itself) EXPECT_TRUE(flags & FILE_FLAG_OPEN_REPARSE_POINT) << std::hex << flags;
  for (DWORD flags : above) EXPECT_FALSE(flags & FILE_FLAG_OPEN_REPARSE_POINT) << std::hex << flags;
}

TEST(FolderGuardTest, ComparesIdentitiesOfKeptFoldersAndTheFoldersAboveThem) {
  testenv::TempDir dir("identity");
  for (const char* folder : {"Keep\\Inner\\App", "Keep\\Inner2", "Win\\Sub\\Deep", "Other"}) {
    testenv::MakeFolders(dir / folder);
  }
  ProtectedSet kept({winlib::ToWide(dir / "Keep\\Inner")}, {winlib::ToWide(dir / "Win")});
  testenv::FolderLink toKeep(dir / "Other\\ToKeep", dir / "Keep");
  struct Case {
    const char* name;
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {"above a kept folder", dir / "Keep", false},
      {"two above a kept folder", dir.Path(), false},
      {"kept folder in other case", Lower(dir / "Keep\\INNER"), false},
      {"inside a kept folder", dir / "Keep\\Inner\\App", true},
      {"beside a kept folder", dir / "Keep\\Inner2", true},
      {"Windows folder", dir / "Win", false},
      {"inside the Windows folder", dir / "Win\\Sub", false},
      {"two deep inside the Windows folder", dir / "Win\\Sub\\Deep", false},
      {"a link", dir / "Other\\ToKeep", false},
      {"kept folder through a link", dir / "Other\\ToKeep\\Inner", false},
      {"the folder holding a link", dir / "Other", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderToDelete(W(c.path), kept).allowed(), c.allowed)
        << FolderToDelete(W(c.path), kept).refusal;
  }
  testenv::WriteFile(dir / "Keep\\Inner\\App\\x.txt", "a file");
  EXPECT_FALSE(FolderToDelete(W(dir / "Keep\\Inner\\App\\x.txt"), kept).allowed()) << "a file";
}

TEST(FolderGuardTest, KeepsTheProgramsFolderTheRegistryNames) {
  // The program group is found through this value, which need not be the shell's folder.
  testenv::TempDir dir("programs");
  std::string programs = dir / "Start Menu\\Programs";
  testenv::MakeFolders(programs + "\\Books");
  ProtectedSet kept;
  {
    testenv::ProgramsValue programsValue;
    programsValue.SetString(programs);
    kept = CollectProtectedFolders();
  }
  EXPECT_FALSE(FolderToDelete(W(programs), kept).allowed());
  EXPECT_FALSE(FolderToDelete(W(dir / "Start Menu"), kept).allowed());
  EXPECT_EQ(FolderToDelete(W(programs + "\\Books"), kept).folder, W(programs + "\\Books"));
}

TEST(NameGuardTest, ProgramGroupAndUninstallEntryNeedOneName) {
  struct Case {
    const char* appName;
    bool oneName;
  };
  const Case cases[] = {
      {"Books", true},       {"Books 2.0", true}, {".hidden", true}, {"", false},
      {".", false},          {"..", false},       {"...", false},    {" . ", false},
      {"Books\\Sub", false}, {"..\\..", false},   {"*", false},      {"Books?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appName);
    EXPECT_EQ(ProgramGroupFolder(L"C:\\Menu\\Programs", W(c.appName)),
              W(c.oneName ? Maybe(std::string("C:\\Menu\\Programs\\") + c.appName) : kNone));
    EXPECT_EQ(UninstallEntryKey(c.appName),
              c.oneName
                  ? Maybe(std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
                          c.appName)
                  : kNone);
  }
  EXPECT_EQ(ProgramGroupFolder(L"C:\\Menu\\Programs\\", L"Books"),
            W(Maybe("C:\\Menu\\Programs\\Books")));
  EXPECT_EQ(ProgramGroupFolder(L"C:\\Menu\\Programs", L"Books/Sub"), W(kNone));
  EXPECT_EQ(ProgramGroupFolder(L"", L"Books"), W(kNone)) << "unknown Programs folder";
  EXPECT_EQ(ProgramGroupFolder(L"C:\\Menu\\Program?", L"Books"), W(kNone));
}

TEST(IconTargetGuardTest, TargetMustStayInsideAppPathAndNotPassALink) {
  testenv::TempDir dir("targets");
  testenv::MakeFolders(dir / "App\\Bin");
  testenv::MakeFolders(dir / "Victim");
  testenv::FolderLink linked(dir / "App\\Linked", dir / "Victim");
  std::string app = dir / "App";
  struct Case {
    const char* name;
    std::string appPath;
    const char* target;
    Maybe file;
  };
  const Case cases[] = {
      {"file", "C:\\Apps\\Books", "Books.exe", "C:\\Apps\\Books\\Books.exe"},
      {"in a subfolder", "C:\\Apps\\Books\\", "Bin\\Books.exe", "C:\\Apps\\Books\\Bin\\Books.exe"},
      {"with slash", "C:\\Apps\\Books", "Bin/Books.exe", "C:\\Apps\\Books\\Bin\\Books.exe"},
      {"at a drive root", "C:\\", "Books.exe", "C:\\Books.exe"},
      {"existing subfolder", app, "Bin\\Tool.exe", app + "\\Bin\\Tool.exe"},
      {"through a link", app, "Linked\\Tool.exe", kNone},
      {"a link itself", app, "Linked", kNone},
      {"a folder", app, "Bin", kNone},
      {"AppPath a link", app + "\\Linked", "Tool.exe", kNone},
      {"up and out", "C:\\Apps\\Books", "..\\Other.exe", kNone},
      {"up inside", "C:\\Apps\\Books", "Bin\\..\\Books.exe", kNone},
      {"up and out with slash", "C:\\Apps\\Books", "../Other.exe", kNone},
      {"up and out through a folder with slashes", "C:\\Apps\\Books", "Bin/../../Other.exe", kNone},
      {"AppPath stepping up after a slash", "C:\\Apps/../Other", "Books.exe", kNone},
      {"AppPath ending in dot dot after a slash", "C:/Apps/..", "Books.exe", kNone},
      {"through a link with slash", app, "Linked/Tool.exe", kNone},
      {"dot", "C:\\Apps\\Books", ".", kNone},
      {"empty", "C:\\Apps\\Books", "", kNone},
      {"no AppPath", "", "Books.exe", kNone},
      {"relative AppPath", "Apps\\Books", "Books.exe", kNone},
      {"wildcard AppPath", "C:\\Apps\\Boo?s", "Books.exe", kNone},
      {"stream", "C:\\Windows", "regedit.exe:x", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IconTargetPath(W(c.appPath), W(c.target)), W(c.file));
  }
}

}  // namespace
