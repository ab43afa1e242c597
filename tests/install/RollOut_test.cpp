// The roll-out script of docs/kit.md, run by Wine's cmd.exe as an administrator's deployment
// tool runs it: it installs the kit unattended into the folder the kit proposes, records each
// attempt, and tries once more after an attempt that stopped part way.
#include <gtest/gtest.h>

#include "tests/install/InstallKit.h"
#include "testsupport/ZipBuilder.h"
#include "winlib/ShellFolders.h"

using installtest::InstallKit;
using testenv::FileExists;
using testenv::FolderExists;

namespace {

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RollOutScript, IsTheOneThePagePrints) {
  const std::string script = WithoutCarriageReturns(testenv::ReadFile(testenv::BinDir() + "rollout.cmd"));
  ASSERT_FALSE(script.empty());
  EXPECT_NE(testenv::ReadFile(testenv::BinDir() + "kit.md").find("```bat\n" + script + "```"), std::string::npos);
}

// Runs the script for Kit with its log and record in the kit's root; returns its exit code.
DWORD RunScript(const InstallKit& kit) {
  const std::string script = kit.root / "rollout.cmd";
  EXPECT_TRUE(::CopyFileA((testenv::BinDir() + "rollout.cmd").c_str(), script.c_str(), FALSE));
  driver::Process cmd = driver::Process::Start(
      "C:\\windows\\system32\\cmd.exe",
      "/c \"\"" + script + "\" \"" + kit.source + "\" \"" + kit.root / "setup.log" + "\" \"" +
          kit.root / "record.txt" + "\"\"",
      kit.elsewhere);
  return cmd.WaitExit(std::chrono::seconds{120});
}

TEST(RollOutScript, InstallsIntoTheProposedFolderAndRecordsTheLog) {
  InstallKit kit;
  kit.installPath = testenv::UniqueName("RollOut");
  kit.Write();
  const std::string installDir = winlib::ProgramFilesDir() + "\\" + kit.installPath;
  EXPECT_EQ(RunScript(kit), 0u);
  EXPECT_TRUE(FileExists(installDir + "\\Books.exe"));
  const std::string record = testenv::ReadFile(kit.root / "record.txt");
  EXPECT_EQ(Count(record, "attempt "), 1u) << record;
  EXPECT_NE(record.find("attempt 1: exit code 0"), std::string::npos) << record;
  EXPECT_NE(record.find("Exit code: 0 (installed)"), std::string::npos) << record;
  testenv::RemoveTree(installDir);
}

TEST(RollOutScript, TriesOnceMoreAfterAStopPartWay) {
  InstallKit kit;
  kit.installPath = testenv::UniqueName("RollOut");
  testzip::ZipBuilder zip;
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  zip.AddFile("Books.exe", "sound", stored);
  zip.AddFile("Damaged.txt", "damaged data", stored);
  zip.AddFile("Uninstall.exe", "the uninstaller", stored);
  testzip::ArchiveLayout layout;
  std::string bytes = zip.Build(&layout);
  bytes[layout.entries[1].data] ^= 0x20;
  kit.rawArchives["Books.zip"] = bytes;
  kit.Write();
  const std::string installDir = winlib::ProgramFilesDir() + "\\" + kit.installPath;
  EXPECT_EQ(RunScript(kit), 4u);
  const std::string record = testenv::ReadFile(kit.root / "record.txt");
  EXPECT_EQ(Count(record, "attempt "), 2u) << record;
  EXPECT_NE(record.find("attempt 2: exit code 4"), std::string::npos) << record;
  EXPECT_EQ(Count(record, "Exit code: 4 (stopped part way"), 2u) << record;
  testenv::RemoveTree(installDir);
}

}  // namespace
