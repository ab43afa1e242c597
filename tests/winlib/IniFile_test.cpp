#include "winlib/IniFile.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/common/TestEnv.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"

using winlib::TIniFile;

namespace {

struct IconsCase {
  const char* name;
  const char* iconsSection;  // lines after [Icons]
  std::vector<std::string> expected;
};

TEST(IniFile, IconsListFollowsTheProfileRules) {
  const IconsCase cases[] = {
      {"plain entries in file order", "B.EXE=Second\nA.EXE=First\n", {"B.EXE=Second", "A.EXE=First"}},
      {"repeated key keeps first place and value, last letter case",
       "A.EXE=First\nB.EXE=Other\na.exe=Second\n", {"a.exe=First", "B.EXE=Other"}},
      {"empty value gives no entry", "A.EXE=\nB.EXE=Run\n", {"B.EXE=Run"}},
      {"only the first = separates", "Tools\\Run.exe=Run = fast\n", {"Tools\\Run.exe=Run = fast"}},
      {"empty section", "", {}},
  };
  testenv::TempDir dir;
  for (const IconsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir / "Setup.Cfg";
    testenv::WriteFile(file, std::string("[Settings]\nAppName=X\n[Icons]\n") + c.iconsSection +
                                 "[UnRegistry]\nRootKey=HKEY_CURRENT_USER\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSectionValues("Icons"), c.expected);
    EXPECT_EQ(ini.ReadSectionValues("icons"), c.expected) << "section names ignore case";
  }
}

TEST(IniFile, MissingFileReadsAsEmpty) {
  testenv::TempDir dir;
  TIniFile ini(dir / "none.cfg");
  EXPECT_EQ(ini.ReadString("Settings", "AppName", ""), "");
  EXPECT_EQ(ini.ReadInteger("Settings", "CopySetup", 0), 0);
  EXPECT_TRUE(ini.ReadSectionValues("Icons").empty());
  EXPECT_FALSE(testenv::FileExists(dir / "none.cfg")) << "reading must not create the file";
}

TEST(IniFile, LongValueIsCutTo1023Characters) {
  testenv::TempDir dir;
  std::string file = dir / "Setup.Cfg";
  std::string longValue(1500, 'v');
  testenv::WriteFile(file, "[Settings]\nAppName=" + longValue + "\n");
  EXPECT_EQ(TIniFile(file).ReadString("Settings", "appname", ""), std::string(1023, 'v'));
}

TEST(IniFile, KeyNamesAreReadAsOneBlockOf8192Bytes) {
  // 818 names of 9 characters and a zero each (8180 bytes), then one last name. The system
  // counts a list as whole only when, after the last name's zero, two bytes of the block are
  // left: a last name of 9 characters is the longest that fits 8192 bytes, one of 10 is
  // reported as cut, and a cut name is left out. A block one byte smaller or larger moves
  // the boundary.
  const struct {
    const char* name;
    size_t lastLength;
    size_t namesRead;
  } cases[] = {
      {"longest last name that fits", 9, 819},
      {"last name one byte too long", 10, 818},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    std::string file = dir / "Setup.Cfg";
    std::string content = "[Icons]\n";
    for (int i = 0; i < 818; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.exe", i);
      content += std::string(name) + "=N\n";
    }
    const std::string last = "L" + std::string(c.lastLength - 1, 'x');
    content += last + "=N\n";
    testenv::WriteFile(file, content);
    std::vector<std::string> names = TIniFile(file).ReadSection("Icons");
    ASSERT_EQ(names.size(), c.namesRead);
    EXPECT_EQ(names.front(), "F0000.exe");
    EXPECT_EQ(names[817], "F0817.exe");
    if (c.namesRead == 819) {
      EXPECT_EQ(names.back(), last);
    }
  }
}

TEST(IniFile, ParseIntegerTable) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"1", 1},         {"0", 0},        {"-7", -7},     {"0x10", 16},  {"0X1f", 31},
               {"$FF", 255},     {"$FFFFFFFF", -1}, {"True", 0},   {"Yes", 0},    {"", 0},
               {"12abc", 0},     {"0x", 0},       {"$", 0},       {"99999999999", 0},
               // The edges of the 32-bit range, in both notations.
               {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", INT_MIN},
               {"-2147483649", 0}, {"4294967296", 0}, {"$7FFFFFFF", 2147483647},
               {"$80000000", INT_MIN}, {"$100000000", 0}, {"0xFFFFFFFF", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(winlib::ParseInteger(c.text, 0), c.expected);
  }
}

TEST(IniFile, WriteStringReplacesAndRaisesWhenRefused) {
  testenv::TempDir dir;
  std::string file = dir / "setup.cfg";
  testenv::WriteFile(file, "[Settings]\nAppName=Books\nAppPath=old\n[Icons]\nA.exe=A\n");
  TIniFile ini(file);
  ini.WriteString("Settings", "AppPath", "C:\\Apps\\Books");
  EXPECT_EQ(ini.ReadString("Settings", "AppPath", ""), "C:\\Apps\\Books");
  EXPECT_EQ(ini.ReadString("Settings", "AppName", ""), "Books");
  EXPECT_EQ(ini.ReadSectionValues("Icons"), std::vector<std::string>{"A.exe=A"});

  // Refused writes: the file held open without sharing by another program, and a file in
  // a folder that does not exist. (A read-only attribute does not stop root under Wine.)
  winlib::FileHandle locked(
      ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(locked);
  TIniFile missingFolder(dir / "absent\\setup.cfg");
  for (TIniFile* target : {&ini, &missingFolder}) {
    SCOPED_TRACE(target->FileName());
    try {
      target->WriteString("Settings", "AppPath", "elsewhere");
      ADD_FAILURE() << "the write was not refused";
    } catch (const winlib::Error& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + target->FileName());
    }
  }
  locked.reset();
  EXPECT_EQ(ini.ReadString("Settings", "AppPath", ""), "C:\\Apps\\Books");
}

}  // namespace
