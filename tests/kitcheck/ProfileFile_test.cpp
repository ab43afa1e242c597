// The checker's own profile reader against the real thing: every file of the table is read
// through GetPrivateProfileStringA (TIniFile, as Setup and the uninstaller read it) and
// through kitcheck::ProfileFile, and every value, key list and [Icons] list must agree.

#include "kitcheck/ProfileFile.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/common/TestEnv.h"
#include "winlib/IniFile.h"

namespace {

struct ProfileCase {
  const char* name;
  std::string bytes;
};

std::string Names(const char* prefix, int count, size_t length) {
  std::string lines = "[Icons]\n";
  for (int i = 0; i < count; ++i) {
    std::string name = prefix;
    name += std::to_string(i);
    name.resize(length, 'x');
    lines += name + "=Shortcut " + std::to_string(i) + "\n";
  }
  return lines;
}

std::string Quoted(size_t inner) {
  std::string value(inner + 2, 'q');
  value.front() = value.back() = '"';
  return value;
}

std::string Utf16(std::u16string_view text, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : text) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

std::vector<ProfileCase> Cases() {
  using namespace std::string_literals;
  return {
      {"plain, CR LF", "[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\n[Icons]\r\nA.EXE=A\r\n"},
      {"blanks around lines, names and values",
       "  [Settings]  \n  AppName   =   Pay roll   \n\tVersion\t=\t2\t\n [Icons] \n  A.EXE  =  Run  \n"},
      {"header with blanks inside is another section", "[ Settings ]\nAppName=A\n[Settings]\nAppName=B\n"},
      {"text after the last bracket", "[Settings] old\nAppName=A\n[Icons]]x\nB.EXE=B\n[Ico]ns]\nC.EXE=C\n"},
      {"header without closing bracket is a line",
       "[Settings\nAppName=A\n[Settings]\nAppName=B\n[Icons\nX=Y\n"},
      {"only the first section of a name is read",
       "[Settings]\nAppName=A\n[settings]\nAppName=B\nVersion=2\n[Icons]\nA.EXE=1\n[ICONS]\nB.EXE=2\n"},
      {"first line wins, a line without = shadows later ones",
       "[Settings]\nAppName\nAppName=B\nVersion=1\nversion=2\n[Icons]\nA.EXE\nA.EXE=Later\nB.EXE=B\n"},
      {"quotes", "[Settings]\nA=\"quoted\"\nB='single'\nC=\"unbalanced\nD=\"\nE=\"\"\nF='mixed\"\n"
                 "G= \"spaced\" \nH=\"in\"side\"\nI='\n[Icons]\n\"Q.EXE\"=\"Quoted\"\n"},
      {"long values around the 1023-character cut",
       "[Settings]\nAppName=" + std::string(1500, 'v') + "\nA=" + std::string(1023, 'a') +
           "\nB=" + std::string(1024, 'b') + "\nC=" + Quoted(1021) + "\nD=" + Quoted(1022) +
           "\nE=" + Quoted(1023) + "\nF=" + Quoted(1024) + "\nG=" + Quoted(1025) + "\n[Icons]\n" +
           std::string(1100, 'k') + "=" + std::string(1100, 'n') + "\n"},
      {"comments and empty names in [Icons]",
       "[Icons]\n;A.EXE=Commented\n=NoName\n=\n=Again\nB.EXE=Run\nC.EXE\nD.EXE=\n ;E.EXE=x\n"},
      {"repeated targets in other letter case",
       "[Icons]\nA.EXE=First\nb.exe=Other\na.exe=Second\nA.EXE=\nB.EXE=Last\n"},
      {"key names just inside the 8192-byte block", Names("n", 818, 9)},
      {"key names filling the block exactly", Names("n", 819, 9)},
      {"key names past the block", Names("n", 820, 9)},
      {"a long name cut by the block", Names("n", 818, 9) + "LongNameAtTheEndOfTheBlock.exe=Long\n"},
      {"many long names", Names("target", 300, 40)},
      {"CR only line ends", "[Settings]\rAppName=A\rVersion=B\r[Icons]\rA.EXE=A\rB.EXE=B\r"},
      {"mixed line ends", "[Settings]\nAppName=A\rVersion=B\nZipName=C\r\n[Icons]\nX=Y\rZ=W"},
      {"no line end at the end", "[Settings]\nAppName=A"},
      {"zero byte ends a value", "[Settings]\nAppName=Pay\0roll\nVer\0sion=2\nVersion=3\n"s},
      {"DOS end of file and other blanks",
       "[Settings]\nAppName=A\x1a\nVersion=\xa0V\xa0\nZipName=\x1cZ\x1f\nReadMe=\x0bR\x0c\n\x1a"},
      {"accented names fold case",
       "[S\xE9tup]\n\xC9" "cran=1\n[Icons]\n\xC9.exe=One\n\xE9.exe=Two\n\x8A.exe=S\n\x9A.exe=s\n"
       "\x9F.exe=Y\n\xFF.exe=y\n\xD7.exe=times\n\xF7.exe=divide\n"},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF[Settings]\nAppName=Caf\xC3\xA9\nVersion=\xE2\x82\xAC 1\nZipName=\xE4\xB8\xAD.zip\n"},
      {"UTF-16 little-endian byte-order mark", Utf16(u"[Settings]\r\nAppName=Caf\u00e9\r\nVersion=\u20ac\r\n", true)},
      {"UTF-16 big-endian byte-order mark", Utf16(u"[Settings]\r\nAppName=Big\r\n", false)},
      {"lines before the first header", "AppName=X\n[Settings]\nVersion=1\n"},
      {"empty file", ""},
  };
}

TEST(ProfileFile, ReadsEveryFileAsTheProfileFunctionsDo) {
  testenv::TempDir dir;
  int number = 0;
  for (const ProfileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A file name of its own per case: the system caches profile files by name.
    std::string path = dir / ("case" + std::to_string(number++) + ".cfg");
    testenv::WriteFile(path, c.bytes);
    winlib::TIniFile real(path);
    kitcheck::ProfileFile ours = kitcheck::ProfileFile::Parse(c.bytes);

    std::set<std::string> sections = {"Settings", "SETTINGS", "Icons", "icons"};
    std::set<std::string> keys = {"AppName", "appname", "Version", "ZipName", "ReadMe", "A", "B",
                                  "C", "D", "E", "F", "G", "H", "I", "A.EXE", "\xC9" "cran"};
    for (const kitcheck::ProfileSection& s : ours.Sections()) {
      if (!s.name.empty()) sections.insert(s.name);
      for (const kitcheck::ProfileKey& k : s.keys) {
        if (!k.name.empty()) keys.insert(k.name);
      }
    }
    for (const std::string& section : sections) {
      SCOPED_TRACE("[" + section + "]");
      EXPECT_EQ(ours.ReadSection(section), real.ReadSection(section));
      EXPECT_EQ(ours.ReadSectionValues(section), real.ReadSectionValues(section));
      for (const std::string& key : keys) {
        EXPECT_EQ(ours.ReadString(section, key), real.ReadString(section, key, "")) << "key " << key;
      }
    }
  }
}

}  // namespace
