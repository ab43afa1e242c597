// The decisions on what the uninstaller may delete, called directly with the paths and names
// a configuration could hold.
#include "uninstall/Guards.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "uninstall/ProtectedFolders.h"
#include "uninstall/UninstallSettings.h"

namespace {

using Maybe = std::optional<std::string>;
const Maybe kNone = std::nullopt;

std::string Shell(int csidl) {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string Lower(std::string text) {
  ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

TEST(FolderGuardTest, RefusesRootsRelativePathsAndWhatTheSystemKeeps) {
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  char temp[MAX_PATH + 1];
  ::GetTempPathA(MAX_PATH, temp);
  std::string profile = Shell(CSIDL_PROFILE);
  std::string programFiles = Shell(CSIDL_PROGRAM_FILES);
  struct Case {
    const char* name;
    std::string path;
  };
  const Case refused[] = {
      {"empty", ""},
      {"drive root", "C:\\"},
      {"drive root with slash", "C:/"},
      {"bare drive", "C:"},
      {"drive-relative", "C:Apps\\Books"},
      {"root-relative", "\\Apps\\Books"},
      {"relative", "Apps\\Books"},
      {"dot", "."},
      {"share root", "\\\\server\\share"},
      {"share root with backslash", "\\\\server\\share\\"},
      {"server only", "\\\\server"},
      {"device path", "\\\\?\\C:\\Apps\\Books"},
      {"resolves to a root", "C:\\Apps\\.."},
      {"Windows folder", windows},
      {"Windows folder in other case and with backslash", Lower(windows) + "\\"},
      {"Windows folder by a detour", std::string(windows) + "\\system32\\.."},
      {"system folder", Shell(CSIDL_SYSTEM)},
      {"program files", programFiles},
      {"program files (x86)", Shell(CSIDL_PROGRAM_FILESX86)},
      {"profile", profile},
      {"above the profile", profile.substr(0, profile.find_last_of('\\'))},
      {"temporary folder", temp},
      {"Programs folder", Shell(CSIDL_PROGRAMS)},
      {"desktop", Shell(CSIDL_DESKTOPDIRECTORY)},
      {"documents", Shell(CSIDL_PERSONAL)},
  };
  std::vector<std::string> kept = ProtectedFolders();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderToDelete(c.path, kept), kNone);
  }

  testenv::TempDir dir("guard");
  const std::pair<std::string, std::string> allowed[] = {
      {dir / "App", dir / "App"},
      {dir / "App\\", dir / "App"},
      {dir / "Bin\\..\\App", dir / "App"},
      {programFiles + "\\Books", WithoutSlash(programFiles) + "\\Books"},
      {"\\\\server\\share\\Books", "\\\\server\\share\\Books"},
  };
  for (const auto& [path, folder] : allowed) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FolderToDelete(path, kept), Maybe(folder));
  }
}

TEST(FolderGuardTest, ComparesProtectedFoldersByWholeNamesWithoutRegardToCase) {
  const std::vector<std::string> kept = {"C:\\Keep\\Inner"};
  EXPECT_EQ(FolderToDelete("C:\\Keep", kept), kNone) << "holds a kept folder";
  EXPECT_EQ(FolderToDelete("c:\\keep\\INNER", kept), kNone);
  EXPECT_EQ(FolderToDelete("C:\\Keep\\Inner\\App\\..", kept), kNone);
  EXPECT_EQ(FolderToDelete("C:\\Keep\\Inner\\App", kept), Maybe("C:\\Keep\\Inner\\App"));
  EXPECT_EQ(FolderToDelete("C:\\Keep\\Inner2", kept), Maybe("C:\\Keep\\Inner2"));
  EXPECT_EQ(FolderToDelete("C:/Keep/Other/", kept), Maybe("C:\\Keep\\Other"));
}

TEST(FolderGuardTest, KeepsTheProgramsFolderTheRegistryNames) {
  // The program group is found through this value, which need not be the shell's folder.
  testenv::TempDir dir("programs");
  std::string programs = dir / "Start Menu\\Programs";
  std::vector<std::string> kept;
  {
    testenv::ProgramsValue programsValue;
    programsValue.SetString(programs);
    kept = CollectProtectedFolders();
  }
  EXPECT_EQ(FolderToDelete(programs, kept), kNone);
  EXPECT_EQ(FolderToDelete(dir / "Start Menu", kept), kNone);
  EXPECT_EQ(FolderToDelete(programs + "\\Books", kept), Maybe(programs + "\\Books"));
}

TEST(NameGuardTest, ProgramGroupAndUninstallEntryNeedOneName) {
  struct Case {
    const char* appName;
    bool oneName;
  };
  const Case cases[] = {
      {"Books", true},       {"Books 2.0", true}, {".hidden", true}, {"", false},
      {".", false},          {"..", false},       {"...", false},    {" . ", false},
      {"Books\\Sub", false}, {"..\\..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appName);
    EXPECT_EQ(ProgramGroupFolder("C:\\Menu\\Programs", c.appName),
              c.oneName ? Maybe(std::string("C:\\Menu\\Programs\\") + c.appName) : kNone);
    EXPECT_EQ(UninstallEntryKey(c.appName),
              c.oneName
                  ? Maybe(std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
                          c.appName)
                  : kNone);
  }
  EXPECT_EQ(ProgramGroupFolder("C:\\Menu\\Programs", "Books/Sub"), kNone);
  EXPECT_EQ(ProgramGroupFolder("", "Books"), kNone) << "unknown Programs folder";
}

TEST(IconTargetGuardTest, TargetMustStayInsideAppPath) {
  struct Case {
    const char* appPath;
    const char* target;
    Maybe file;
  };
  const Case cases[] = {
      {"C:\\Apps\\Books", "Books.exe", "C:\\Apps\\Books\\Books.exe"},
      {"C:\\Apps\\Books\\", "Bin\\Books.exe", "C:\\Apps\\Books\\Bin\\Books.exe"},
      {"C:\\Apps\\Books", "Bin/../Books.exe", "C:\\Apps\\Books\\Books.exe"},
      {"C:\\", "Books.exe", "C:\\Books.exe"},
      {"C:\\Apps\\Books", "..\\Other.exe", kNone},
      {"C:\\Apps\\Books", "Bin\\..\\..\\Books2\\x.exe", kNone},
      {"C:\\Apps\\Books", ".", kNone},
      {"C:\\Apps\\Books", "", kNone},
      {"", "Books.exe", kNone},
      {"Apps\\Books", "Books.exe", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.appPath) + " + " + c.target);
    EXPECT_EQ(IconTargetPath(c.appPath, c.target), c.file);
  }
}

TEST(SettingsTest, AppPathKeepsTheBackslashOnlyAtADriveRoot) {
  EXPECT_EQ(AppPathFor("C:\\Apps\\Books\\"), "C:\\Apps\\Books");
  EXPECT_EQ(AppPathFor("C:\\"), "C:\\");
  EXPECT_EQ(AppPathFor("\\\\server\\share\\Books\\"), "\\\\server\\share\\Books");
}

TEST(SettingsTest, RootKeyNeedsOneOfTheTwoExactNames) {
  EXPECT_EQ(RootKeyFor("HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
  EXPECT_EQ(RootKeyFor("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  for (const char* name : {"", "hkey_current_user", "HKEY_LOCAL_MACHINE ", "HKCU",
                           "HKEY_CLASSES_ROOT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RootKeyFor(name), nullptr);
  }
}

}  // namespace
