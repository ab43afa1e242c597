// The installer's archive component end to end: a small program runs TZipMaster::Extract
// from a kit folder, as Setup.exe runs from its source folder, and the test answers the
// component's boxes with the window driver and then looks at the disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "windriver/Inspect.h"
#include "windriver/WindowDriver.h"
#include "testsupport/ZipBuilder.h"
#include "unzip/Format.h"

namespace {

// ReleaseZero: a library of the first release, which knows nothing past the first request.
enum class Library { Real, Faulty, ReleaseZero, None };

class ZipMasterTest : public ::testing::Test {
 protected:
  // The kit: the probe program and, unless told otherwise, the real UNZDLL.DLL beside it.
  void MakeKit(Library library) {
    testenv::MakeFolders(kit());
    ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "zipmaster_probe.exe").c_str(),
                            (kit() + "\\probe.exe").c_str(), FALSE));
    if (library == Library::Real) CopyLibrary(testenv::BinDir() + "UNZDLL.DLL", kit());
    if (library == Library::Faulty) CopyLibrary(testenv::BinDir() + "faulty\\UNZDLL.DLL", kit());
    if (library == Library::ReleaseZero) {
      CopyLibrary(testenv::BinDir() + "release0\\UNZDLL.DLL", kit());
      ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "UNZDLL.DLL").c_str(),
                              (kit() + "\\UnzDllCurrent.dll").c_str(), FALSE));
    }
  }
  static void CopyLibrary(const std::string& from, const std::string& folder) {
    testenv::MakeFolders(folder);
    ASSERT_TRUE(::CopyFileA(from.c_str(), (folder + "\\UNZDLL.DLL").c_str(), FALSE));
  }

  driver::Process Start(const std::string& archive, const std::string& baseDir,
                        const std::string& mode = "overwrite", const std::string& resultFile = "") {
    testenv::MakeFolders(elsewhere());
    return driver::Process::Start(kit() + "\\probe.exe",
                                  "\"" + archive + "\" \"" + baseDir + "\" " + mode + " \"" +
                                      (resultFile.empty() ? result() : resultFile) + "\"",
                                  elsewhere());
  }

  // Waits for the component's box, checks that it is a plain "Setup" box with one OK,
  // presses OK and returns its text.
  std::string AnswerBox(const driver::Process& process, const std::string& screenshot = "") {
    driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, process.Id());
    if (!box) return {};
    EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"});
    std::string text = box.MessageText();
    if (!screenshot.empty()) driver::SaveScreenshot(screenshot);
    box.Click("OK");
    EXPECT_TRUE(box.WaitGone());
    return text;
  }

  // ExtractedCount and the current folder after the call, as the probe recorded them.
  std::pair<int, std::string> Outcome(driver::Process& process, const std::string& resultFile = "") {
    EXPECT_EQ(process.WaitExit(), 0u);
    std::ifstream in(resultFile.empty() ? result() : resultFile);
    int count = -1;
    std::string folder;
    in >> count;
    in.ignore();
    std::getline(in, folder);
    return {count, folder};
  }

  std::string MakeArchive(const testzip::ZipBuilder& zip) {
    std::string path = dir_ / "Data.zip";
    zip.WriteTo(path);
    return path;
  }

  std::string kit() const { return dir_ / "kit"; }
  std::string elsewhere() const { return dir_ / "elsewhere"; }  // the probe's current folder
  std::string result() const { return dir_ / "result.txt"; }
  testenv::TempDir dir_{"zipmaster"};
};

testzip::ZipBuilder TwoFiles() {
  testzip::ZipBuilder zip;
  zip.AddFile("Bin/App.exe", "app").AddFile("readme.txt", "hello");
  return zip;
}

// Installations from one kit into one folder at the same moment, in several processes: each
// extracts every file, though another holds the same names open now and then, and none shows
// a box. The second round replaces what the first made.
TEST_F(ZipMasterTest, SeveralAtOnceIntoOneFolderAllComplete) {
  constexpr int kFiles = 30, kAtOnce = 4;
  MakeKit(Library::Real);
  testzip::ZipBuilder zip;
  for (int i = 0; i < kFiles; ++i) zip.AddFile("Bin/f" + std::to_string(i) + ".txt", std::to_string(i));
  std::string archive = MakeArchive(zip);
  std::string base = dir_ / "Apps";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<driver::Process> probes;
    std::vector<std::string> results;
    for (int i = 0; i < kAtOnce; ++i) {
      results.push_back(dir_ / ("result" + std::to_string(i) + ".txt"));
      ::DeleteFileA(results.back().c_str());
      probes.push_back(Start(archive, base, "overwrite", results.back()));
    }
    for (int i = 0; i < kAtOnce; ++i) {
      // A box means a file was not extracted; it is answered so that the probe can end.
      while (probes[i].Running()) {
        if (driver::Window box = driver::Window::Find("Setup", driver::milliseconds{100}, probes[i].Id())) {
          ADD_FAILURE() << box.MessageText();
          box.Click("OK");
          box.WaitGone();
        }
      }
      Outcome(probes[i], results[i]);
    }
    for (int i = 0; i < kFiles; ++i) {
      std::string name = base + "\\Bin\\f" + std::to_string(i) + ".txt";
      EXPECT_EQ(testenv::ReadFile(name), std::to_string(i)) << name;
    }
    EXPECT_EQ(driver::FolderContents(base + "\\Bin").size(), static_cast<size_t>(kFiles))
        << "no temporary file is left";
  }
}

TEST_F(ZipMasterTest, ExtractsIntoExistingBaseDirWhichBecomesCurrent) {
  MakeKit(Library::Real);
  std::string archive = MakeArchive(TwoFiles());
  std::string base = dir_ / "install";
  testenv::MakeFolders(base);
  driver::Process probe = Start(archive, base);
  auto [count, folder] = Outcome(probe);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(folder, base);
  EXPECT_EQ(testenv::ReadFile(base + "\\Bin\\App.exe"), "app");
}

TEST_F(ZipMasterTest, MissingBaseDirIsMadeAndExtractedIntoNeverTheCurrentFolder) {
  MakeKit(Library::Real);
  std::string archive = MakeArchive(TwoFiles());
  std::string base = dir_ / "not\\yet\\there";
  driver::Process probe = Start(archive, base);
  auto [count, folder] = Outcome(probe);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(testenv::ReadFile(base + "\\readme.txt"), "hello");
  EXPECT_EQ(folder, base);
  EXPECT_FALSE(testenv::FileExists(elsewhere() + "\\readme.txt"));
}

// A kit may still carry a library of the first release: it is sent the request it knows, and
// the archive is extracted as with the current one.
TEST_F(ZipMasterTest, LibraryOfTheFirstReleaseIsSentTheRequestItKnows) {
  MakeKit(Library::ReleaseZero);
  std::string archive = MakeArchive(TwoFiles());
  std::string base = dir_ / "install";
  driver::Process probe = Start(archive, base);
  auto [count, folder] = Outcome(probe);
  if (driver::Window box = driver::Window::Find("Setup", driver::milliseconds{0}, probe.Id())) {
    ADD_FAILURE() << "a box instead of the extraction: " << box.MessageText();
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(testenv::ReadFile(base + "\\Bin\\App.exe"), "app");
  EXPECT_EQ(testenv::ReadFile(base + "\\readme.txt"), "hello");
}

TEST_F(ZipMasterTest, MissingArchiveSaysSoAndDoesNothing) {
  MakeKit(Library::Real);
  std::string base = dir_ / "install";
  driver::Process probe = Start(dir_ / "Absent.zip", base);
  EXPECT_EQ(AnswerBox(probe, "zipmaster-no-archive"), "Error - no zip file specified!");
  EXPECT_EQ(Outcome(probe).first, 0);
  EXPECT_FALSE(testenv::FolderExists(base));
}

// The library is beside neither the program nor anywhere it may be loaded from, but a copy
// waits in the current folder and in a PATH folder: neither may be used.
TEST_F(ZipMasterTest, LibraryOnlyInCurrentFolderOrPathIsNotFound) {
  MakeKit(Library::None);
  CopyLibrary(testenv::BinDir() + "UNZDLL.DLL", elsewhere());
  CopyLibrary(testenv::BinDir() + "UNZDLL.DLL", dir_ / "onpath");
  char oldPath[32767] = "";
  ::GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
  ::SetEnvironmentVariableA("PATH", (dir_ / "onpath" + ";" + oldPath).c_str());
  std::string archive = MakeArchive(TwoFiles());
  std::string base = dir_ / "install";
  driver::Process probe = Start(archive, base);
  ::SetEnvironmentVariableA("PATH", oldPath);
  EXPECT_EQ(AnswerBox(probe, "zipmaster-no-library"), "UNZDLL.DLL not found!");
  EXPECT_EQ(Outcome(probe).first, 0);
  EXPECT_FALSE(testenv::FolderExists(base));
  EXPECT_FALSE(testenv::FileExists(elsewhere() + "\\readme.txt"));
}

TEST_F(ZipMasterTest, FaultInsideTheLibraryShowsTheFatalErrorBox) {
  MakeKit(Library::Faulty);
  std::string archive = MakeArchive(TwoFiles());
  driver::Process probe = Start(archive, dir_ / "install");
  EXPECT_EQ(AnswerBox(probe, "zipmaster-fault"), "Fatal Error in UnzDLL.DLL: abort exception");
  EXPECT_EQ(Outcome(probe).first, 0);
}

TEST_F(ZipMasterTest, EntriesNotWrittenAreNamedInOneBox) {
  MakeKit(Library::Real);
  testzip::EntryOptions encrypted;
  encrypted.encrypted = true;
  testzip::ArchiveLayout layout;
  testzip::ZipBuilder zip;
  zip.AddFile("good1.txt", "1")
      .AddFile("../evil.txt", "x")
      .AddFile("C:\\Windows\\evil.dll", "x")
      .AddFile("secret.txt", "x", encrypted)
      .AddFile("damaged.txt", "this entry's CRC will not match")
      .AddFile("CON", "x")
      .AddFile("a:stream", "x")
      .AddFile("trailing.", "x")
      .AddFile("good2.txt", "2");
  std::string bytes = zip.Build(&layout);
  using namespace unzip::format;
  testzip::PutU32(bytes, layout.entries[4].localHeader + local_header::kCrc32, 1);
  testzip::PutU32(bytes, layout.entries[4].centralHeader + central_header::kCrc32, 1);
  std::string archive = dir_ / "Data.zip";
  testzip::WriteBytes(archive, bytes);
  std::string base = dir_ / "install";

  driver::Process probe = Start(archive, base);
  EXPECT_EQ(
      AnswerBox(probe, "zipmaster-problems"),
      "These files were not extracted from " + archive +
          ":\n"
          "\n../evil.txt was refused: Windows would not take its name for a file inside the target "
          "folder ('..' in path)."
          "\nC:\\Windows\\evil.dll was refused: Windows would not take its name for a file inside the "
          "target folder (drive letter in name)."
          "\nsecret.txt is encrypted, which Setup cannot extract."
          "\ndamaged.txt is damaged in the archive (CRC-32 mismatch)."
          "\nCON was refused: Windows would not take its name for a file inside the target folder "
          "(reserved device name)."
          "\n\nand 2 more (7 in all)."
          "\n\nInstall again once the cause is mended: a file that is damaged or refused needs a new "
          "archive from whoever made the kit; one that could not be written, a folder that can be "
          "written to and no program that holds the file open.");
  EXPECT_EQ(Outcome(probe).first, 2);
  EXPECT_TRUE(testenv::FileExists(base + "\\good2.txt"));
  EXPECT_FALSE(testenv::FileExists(base + "\\damaged.txt"));
}

// A file that cannot be written (a folder holds its name) is named with the system's reason,
// the call and its text, after the plain sentence.
TEST_F(ZipMasterTest, AFileThatCannotBeWrittenIsToldWithTheSystemsReason) {
  MakeKit(Library::Real);
  testzip::ZipBuilder zip;
  zip.AddFile("good.txt", "1").AddFile("taken.txt", "x");
  std::string archive = dir_ / "Data.zip";
  testzip::WriteBytes(archive, zip.Build());
  std::string base = dir_ / "install";
  testenv::MakeFolders(base + "\\taken.txt");

  driver::Process probe = Start(archive, base);
  const std::string box = AnswerBox(probe, "zipmaster-not-written");
  const std::string lead = "These files were not extracted from " + archive +
                           ":\n\ntaken.txt could not be written (the system's reason: ";
  const std::string end =
      ").\n\nInstall again once the cause is mended: a file that is damaged or refused needs a new "
      "archive from whoever made the kit; one that could not be written, a folder that can be "
      "written to and no program that holds the file open.";
  EXPECT_EQ(box.substr(0, lead.size()), lead) << box;
  ASSERT_GT(box.size(), lead.size() + end.size()) << box;
  EXPECT_EQ(box.substr(box.size() - end.size()), end) << box;
  // The reason in the middle is the call's, as the system words it.
  EXPECT_NE(box.find("(" + base + "\\taken.txt"), std::string::npos) << box;
  EXPECT_EQ(Outcome(probe).first, 1);
}

// A target folder the system cannot make refuses the archive as a whole: the box says so in a
// sentence with what to do, then the system's reason.
TEST_F(ZipMasterTest, ATargetFolderThatCannotBeMadeIsToldWithTheSystemsReason) {
  MakeKit(Library::Real);
  std::string archive = MakeArchive(TwoFiles());
  std::string base = dir_ / "bad|name";  // "|" is never allowed in a file name
  driver::Process probe = Start(archive, base);
  const std::string box = AnswerBox(probe, "zipmaster-no-target");
  const std::string lead =
      "Nothing was extracted from " + archive +
      ": the target folder cannot be made. Make sure the install folder can be "
      "written to, then install again. The system's reason: CreateDirectoryW(" +
      base + "): ";
  EXPECT_EQ(box.substr(0, lead.size()), lead) << box;
  EXPECT_GT(box.size(), lead.size()) << box;
  EXPECT_EQ(Outcome(probe).first, 0);
}

TEST_F(ZipMasterTest, UpdateModeKeepsNewerFiles) {
  MakeKit(Library::Real);
  testzip::EntryOptions old;
  old.unixTime = 1000000000;  // 2001
  testzip::ZipBuilder zip;
  zip.AddFile("Data/kept.dat", "archived", old).AddFile("Data/new.dat", "new", old);
  std::string archive = MakeArchive(zip);
  std::string base = dir_ / "data";
  testenv::MakeFolders(base + "\\Data");
  testenv::WriteFile(base + "\\Data\\kept.dat", "user's own");
  driver::Process probe = Start(archive, base, "update");
  EXPECT_EQ(Outcome(probe).first, 1);
  EXPECT_EQ(testenv::ReadFile(base + "\\Data\\kept.dat"), "user's own");
  EXPECT_EQ(testenv::ReadFile(base + "\\Data\\new.dat"), "new");
}

}  // namespace
