// Whether a handle reached the entry its folder lists, on the real file system under Wine: the
// host's folders are case-sensitive, so a folder can hold "v2.txt" and "V2.TXT", and "Apps" can
// stand beside "apps"; a link to either twin must not pass for the entry itself, however the
// names compare letter case aside. And what Reached opens for an entry of a drive's root.
#include "winlib/EntryItself.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/CreateFileRecorder.h"
#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"
#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

using winlib::ToWide;

namespace {

winlib::FileHandle OpenAsItself(const std::string& path) {
  return winlib::FileHandle(::CreateFileW(
      ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The folder Path as a caller judging its entries holds it: its identity, and the name the
// system holds for it where Held.
winlib::ListingFolder Listing(const std::string& path, bool held) {
  winlib::FileHandle folder = OpenAsItself(path);
  EXPECT_TRUE(folder) << path;
  winlib::ListingFolder listing;
  if (!folder) return listing;
  std::optional<winlib::FileIdentity> identity = winlib::IdentityOf(folder.get());
  EXPECT_TRUE(identity) << path;
  if (identity) listing.identity = *identity;
  if (held) listing.heldName = winlib::HeldName(folder.get());
  EXPECT_EQ(listing.heldName.empty(), !held) << path;
  return listing;
}

TEST(EntryItselfTest, OnlyTheEntryListedUnderItsExactNamePasses) {
  testenv::TempDir root("itself");
  const std::string bin = root / "Apps\\App\\Bin";
  const std::string twinBin = root / "apps\\App\\Bin";  // the canaries' folder
  testenv::MakeFolders(bin);
  testenv::MakeCaseTwin(root / "apps", true);
  testenv::MakeFolders(twinBin);
  testenv::WriteFile(twinBin + "\\v1.txt", "not to be deleted");
  testenv::WriteFile(bin + "\\real.txt", "the application's");
  testenv::WriteFile(bin + "\\V2.TXT", "not to be deleted");
  testenv::MakeFolders(root / "Other");
  testenv::WriteFile(root / "Other\\File.txt", "the application's");
  testenv::WriteFile(root / "outside.txt", "another name of the same file");
  ASSERT_TRUE(::CreateHardLinkA((bin + "\\hard.txt").c_str(), (root / "outside.txt").c_str(),
                                nullptr));
  std::vector<std::unique_ptr<testenv::FolderLink>> links;
  links.push_back(std::make_unique<testenv::FolderLink>(bin + "\\v1.txt", twinBin + "\\v1.txt"));
  links.push_back(std::make_unique<testenv::FolderLink>(bin + "\\v2.txt", bin + "\\V2.TXT"));

  struct Case {
    const char* name;
    std::string opened;  // the path opened
    std::string folder;  // the folder it must be in
    const char* listed;  // its name as that folder lists it
    bool itself;
  };
  const Case cases[] = {
      {"the entry itself", bin + "\\real.txt", bin, "real.txt", true},
      {"the entry by a path in another letter case", root / "OTHER\\FILE.TXT", root / "Other",
       "File.txt", true},
      {"a twin in the same folder, by its own name", bin + "\\V2.TXT", bin, "V2.TXT", true},
      {"a hard link, which is an entry of its own", bin + "\\hard.txt", bin, "hard.txt", true},
      {"a link to the file of the same name in a twin folder", bin + "\\v1.txt", bin, "v1.txt",
       false},
      {"a link to its twin in the same folder", bin + "\\v2.txt", bin, "v2.txt", false},
      {"an entry of another folder", bin + "\\real.txt", root / "Other", "real.txt", false},
      {"a name the folder lists in another letter case", root / "Other\\File.txt", root / "Other",
       "file.txt", false},
  };
  for (bool held : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", with the folder's held name" : ", by identity"));
      winlib::FileHandle entry = OpenAsItself(c.opened);
      ASSERT_TRUE(entry) << c.opened;
      EXPECT_EQ(winlib::IsListedEntry(entry.get(), Listing(c.folder, held), ToWide(c.listed)),
                c.itself);
    }
  }
  EXPECT_TRUE(testenv::FileExists(twinBin + "\\v1.txt"));
  links.clear();
}

// "\\?\C:" alone names the volume, not its root folder. Wine opens the root for either, so only
// the name asked for tells.
TEST(EntryItselfTest, ReachedOpensADrivesRootWithItsSeparator) {
  const std::string name = testenv::UniqueName("reached") + ".txt";
  const std::string file = "C:\\" + name;
  testenv::WriteFile(file, "at the root");
  std::optional<winlib::ReachedEntry> reached;
  {
    winlib::FileHandle entry = OpenAsItself(file);
    ASSERT_TRUE(entry);
    testenv::CreateFileRecorder recorder;
    reached = winlib::Reached(entry.get());
  }
  std::vector<std::wstring> opened = testenv::CreateFileRecorder::Names();
  ::DeleteFileA(file.c_str());
  ASSERT_FALSE(opened.empty()) << "the root was not opened";
  for (const std::wstring& path : opened) {
    EXPECT_EQ(path, L"\\\\?\\C:\\") << winlib::FromWide(path);
  }
  ASSERT_TRUE(reached);
  EXPECT_EQ(reached->name, ToWide(name));
  EXPECT_EQ(reached->folder, winlib::IdentityOf(L"C:\\", true));
}

}  // namespace
