/*
 * Checks the values and paths an install records for its later removal: the uninstall entry made
 * from a set of facts, the size it carries in kilobytes, and the install folder and program group.
 * The entry comes back as a list of values, so the tests compare it as text, in order, without
 * reading the registry. They give the install folder with its closing backslash, the form
 * InstallDirFor returns.
 */
#include "kit/InstallNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Name=text" for a string value, "Name#number" for a REG_DWORD.
std::vector<std::string> Shown(const std::vector<kit::UninstallEntryValue>& values) {
  std::vector<std::string> shown;
  for (const auto& value : values) {
    // A value counts as a number when its number is set, whatever that number is. The different
    // mark keeps a REG_DWORD 1 apart from the text "1", so a changed type fails the comparison
    // too.
    shown.push_back(std::string(value.name) +
                    (value.number ? "#" + std::to_string(*value.number) : "=" + value.text));
  }
  return shown;
}

TEST(UninstallEntryValues, EveryValueInOrder) {
  kit::UninstallEntryFacts facts;
  facts.appName = "Books";
  facts.installDir = "C:\\Apps\\Books\\";
  facts.version = "2.1";
  facts.publisher = "Library Group";
  facts.firstIconTarget = "Bin\\Books.exe";
  // One byte more than a kilobyte, so EstimatedSize is 2 below; 1024 would give 1.
  facts.bytesWritten = 1025;
  // The program path is quoted because an install folder may hold blanks, and /quiet stands
  // outside the quotes as an argument of its own.
  EXPECT_EQ(Shown(kit::UninstallEntryValues(facts)),
            (std::vector<std::string>{"DisplayName=Books",
                                      "UninstallString=\"C:\\Apps\\Books\\Uninstall.Exe\"",
                                      "QuietUninstallString=\"C:\\Apps\\Books\\Uninstall.Exe\" /quiet",
                                      "DisplayVersion=2.1", "Publisher=Library Group",
                                      "InstallLocation=C:\\Apps\\Books\\",
                                      "DisplayIcon=C:\\Apps\\Books\\Bin\\Books.exe",
                                      "EstimatedSize#2", "NoModify#1", "NoRepair#1"}));
}

// Version, publisher, first icon target and bytes written keep their defaults here. The four
// values made from them must be absent, not present as empty text or 0.
TEST(UninstallEntryValues, WhatTheKitLeavesOutIsNotWritten) {
  kit::UninstallEntryFacts facts;
  facts.appName = "Books";
  facts.installDir = "C:\\Apps\\Books\\";
  EXPECT_EQ(Shown(kit::UninstallEntryValues(facts)),
            (std::vector<std::string>{"DisplayName=Books",
                                      "UninstallString=\"C:\\Apps\\Books\\Uninstall.Exe\"",
                                      "QuietUninstallString=\"C:\\Apps\\Books\\Uninstall.Exe\" /quiet",
                                      "InstallLocation=C:\\Apps\\Books\\", "NoModify#1",
                                      "NoRepair#1"}));
}

// 0x3FFFFFFFC00 is 0xFFFFFFFF times 1024, the largest size that fits exactly. One byte more would
// round up to 0x100000000, which a uint32_t would cut to 0. The last row also catches rounding by
// adding 1023 first: that sum wraps in 64 bits and would give 0.
TEST(KilobytesFor, RoundsUpAndStopsAtTheLargestDword) {
  const struct {
    uint64_t bytes;
    uint32_t kilobytes;
  } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {0x3FFFFFFFC00ull, 0xFFFFFFFFu},
               {0x3FFFFFFFC01ull, 0xFFFFFFFFu}, {~0ull, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(kit::KilobytesFor(c.bytes), c.kilobytes);
  }
}

// One "\" between a folder and what follows it, whether or not the folder's text ends with one:
// the group as Setup makes it and the uninstaller removes it, and the plan names it.
TEST(InstallNames, FolderFollowedByOneSeparator) {
  const struct {
    const char* name;
    const char* folder;
    const char* installDir;
    const char* group;  // of AppName Books
  } cases[] = {
      {"without \\", "C:\\Menu\\Programs", "C:\\Menu\\Programs\\", "C:\\Menu\\Programs\\Books"},
      {"with \\", "C:\\Menu\\Programs\\", "C:\\Menu\\Programs\\", "C:\\Menu\\Programs\\Books"},
      {"a drive root", "D:\\", "D:\\", "D:\\Books"},
      {"empty", "", "\\", "\\Books"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::InstallDirFor(c.folder), c.installDir);
    EXPECT_EQ(kit::ProgramGroupIn(c.folder, "Books"), c.group);
  }
}

}  // namespace
