// Path text: the separators, the ASCII letter case and the absolute forms, on narrow and wide
// text alike. The callers' own tables (name rules, guards, entry names) cover these through
// the rules they make; the rows here are the forms no caller's table holds on both widths.

#include "pathtext/PathText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The same text as wide characters, each byte taken as the code point of its value (so the
// bytes of a code page's upper half stay outside ASCII).
std::wstring Widened(std::string_view text) {
  std::wstring wide;
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

TEST(PathTextTest, OnlyBackslashAndSlashSeparate) {
  struct Case {
    const char* name;
    char c;
    bool separator;
  };
  const Case cases[] = {
      {"backslash", '\\', true},
      {"slash", '/', true},
      {"colon", ':', false},
      {"bar", '|', false},
      {"dot", '.', false},
      {"zero", '\0', false},
      {"byte 0xDC, a letter in 1252, not a backslash in any width", '\xDC', false},
      {"byte 0xAF", '\xAF', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::IsSeparator(c.c), c.separator);
    EXPECT_EQ(pathtext::IsSeparator(static_cast<unsigned char>(c.c)), c.separator);
    EXPECT_EQ(pathtext::IsSeparator(static_cast<wchar_t>(static_cast<unsigned char>(c.c))),
              c.separator);
  }
  // Characters that look like a separator, and one whose low byte is "\", are names.
  for (wchar_t lookalike : {L'\u2215', L'\u2044', L'\uFF0F', L'\uFF3C', L'\u015C'}) {
    SCOPED_TRACE(static_cast<int>(lookalike));
    EXPECT_FALSE(pathtext::IsSeparator(lookalike));
  }
}

TEST(PathTextTest, OnlyAsciiLettersFold) {
  struct Case {
    const char* name;
    char c;
    char lower;
    char upper;
    bool letter;
  };
  const Case cases[] = {
      {"A", 'A', 'a', 'A', true},
      {"Z", 'Z', 'z', 'Z', true},
      {"m", 'm', 'm', 'M', true},
      {"a", 'a', 'a', 'A', true},
      {"z", 'z', 'z', 'Z', true},
      {"@ before A", '@', '@', '@', false},
      {"[ after Z", '[', '[', '[', false},
      {"` before a", '`', '`', '`', false},
      {"{ after z", '{', '{', '{', false},
      {"digit", '1', '1', '1', false},
      {"E acute in 1252", '\xC9', '\xC9', '\xC9', false},
      {"e acute in 1252", '\xE9', '\xE9', '\xE9', false},
      {"S caron in 1252", '\x8A', '\x8A', '\x8A', false},
      {"UTF-8 lead byte", '\xC3', '\xC3', '\xC3', false},
      {"'A' with the high bit set", '\xC1', '\xC1', '\xC1', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::AsciiLower(c.c), c.lower);
    EXPECT_EQ(pathtext::AsciiUpper(c.c), c.upper);
    EXPECT_EQ(pathtext::IsAsciiLetter(c.c), c.letter);
    auto u = static_cast<unsigned char>(c.c);
    EXPECT_EQ(pathtext::AsciiLower(u), static_cast<unsigned char>(c.lower));
    auto w = static_cast<wchar_t>(u);
    EXPECT_EQ(pathtext::AsciiLower(w), static_cast<wchar_t>(static_cast<unsigned char>(c.lower)));
    EXPECT_EQ(pathtext::AsciiUpper(w), static_cast<wchar_t>(static_cast<unsigned char>(c.upper)));
    EXPECT_EQ(pathtext::IsAsciiLetter(w), c.letter);
  }
  // Wide letters whose case Unicode folds to or from ASCII, and one whose low byte is "A",
  // stay themselves.
  for (wchar_t c : {L'\u0130', L'\u0131', L'\u212A', L'\u017F', L'\uFF21', L'\u0141'}) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(pathtext::AsciiLower(c), c);
    EXPECT_EQ(pathtext::AsciiUpper(c), c);
    EXPECT_FALSE(pathtext::IsAsciiLetter(c));
  }
}

TEST(PathTextTest, NamesAreTheSameWhenOnlyAsciiCaseDiffers) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    bool same;
    std::string lowered;  // of a
  };
  const Case cases[] = {
      {"case of every letter", "Startup", "sTARTUP", true, "startup"},
      {"with a path", "C:\\Program Files/Books", "c:\\PROGRAM FILES/books", true,
       "c:\\program files/books"},
      {"both empty", "", "", true, ""},
      {"one longer", "network", "network ", false, "network"},
      {"a prefix", "net", "network", false, "net"},
      {"accented capital against small: not folded", "\xC9t\xE9", "\xE9t\xE9", false, "\xC9t\xE9"},
      {"accented letters kept, ASCII folded", "\xC9" "COLE", "\xC9" "cole", true, "\xC9" "cole"},
      {"UTF-8 of E acute against e acute", "\xC3\x89", "\xC3\xA9", false, "\xC3\x89"},
      {"a zero inside is a character", std::string("a\0B", 3), std::string("A\0b", 3), true,
       std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::SameIgnoringAsciiCase(c.a, c.b), c.same);
    EXPECT_EQ(pathtext::SameIgnoringAsciiCase(c.b, c.a), c.same);
    EXPECT_EQ(pathtext::SameIgnoringAsciiCase(Widened(c.a), Widened(c.b)), c.same);
    EXPECT_EQ(pathtext::AsciiLowered(c.a), c.lowered);
    EXPECT_EQ(pathtext::AsciiLowered(Widened(c.a)), Widened(c.lowered));
  }
}

TEST(PathTextTest, AbsoluteFormsAsTheSystemReadsThem) {
  struct Case {
    const char* name;
    std::string path;
    bool drive;      // HasDrive
    bool rooted;     // IsDriveRooted
    bool unc;        // IsUncForm
    bool absolute;   // IsAbsolute
  };
  const Case cases[] = {
      {"empty", "", false, false, false, false},
      {"a lone backslash", "\\", false, false, false, false},
      {"a lone slash", "/", false, false, false, false},
      {"rooted on the current drive", "\\Apps", false, false, false, false},
      {"relative", "Apps\\Books", false, false, false, false},
      {"a name with a colon later", "Apps:x", false, false, false, false},
      {"drive without separator", "C:", true, false, false, false},
      {"drive-relative", "c:Apps", true, false, false, false},
      {"drive root", "C:\\", true, true, false, true},
      {"drive root with slash", "C:/", true, true, false, true},
      {"drive and mixed separators", "C:/Apps\\Books", true, true, false, true},
      {"a digit for a drive, which the system does not look at", "1:\\x", true, true, false, true},
      {"a 1252 letter for a drive", "\xC9:\\x", true, true, false, true},
      {"a colon second, after a separator", "\\:\\x", true, true, false, true},
      {"share", "\\\\server\\share", false, false, true, true},
      {"share with slashes", "//server/share", false, false, true, true},
      {"share with mixed separators", "\\/server\\share", false, false, true, true},
      {"server alone", "\\\\server", false, false, true, true},
      {"two separators alone", "\\\\", false, false, true, true},
      {"three separators", "\\\\\\x", false, false, true, true},
      {"raw path", "\\\\?\\C:\\Apps", false, false, true, true},
      {"device path", "\\\\.\\C:", false, false, true, true},
      {"separator, then a letter", "\\C:\\x", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::HasDrive(c.path), c.drive);
    EXPECT_EQ(pathtext::IsDriveRooted(c.path), c.rooted);
    EXPECT_EQ(pathtext::IsUncForm(c.path), c.unc);
    EXPECT_EQ(pathtext::IsAbsolute(c.path), c.absolute);
    const std::wstring wide = Widened(c.path);
    EXPECT_EQ(pathtext::HasDrive(wide), c.drive);
    EXPECT_EQ(pathtext::IsDriveRooted(wide), c.rooted);
    EXPECT_EQ(pathtext::IsUncForm(wide), c.unc);
    EXPECT_EQ(pathtext::IsAbsolute(wide), c.absolute);
  }
}

// A file is written as one entry of the folder it goes to: anything that would reach another
// folder, a drive or another file's stream is not such a name.
TEST(PathTextTest, EntryNamesAreOneEntryOfAFolder) {
  struct Case {
    const char* name;
    std::string text;
    bool entry;
  };
  const Case cases[] = {
      {"a plain name", "setup.cfg", true},
      {"a name starting with a dot", ".x", true},
      {"three dots", "...", true},
      {"dots around a name", "..x..", true},
      {"a blank", " ", true},
      {"empty", "", false},
      {"the folder itself", ".", false},
      {"the parent", "..", false},
      {"into a subfolder", "Sub\\x.reg", false},
      {"up with a slash", "../x.reg", false},
      {"a trailing separator", "x\\", false},
      {"a drive", "C:x.reg", false},
      {"a stream", "x.reg:data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::IsEntryName(c.text), c.entry);
    EXPECT_EQ(pathtext::IsEntryName(Widened(c.text)), c.entry);
  }
}

TEST(PathTextTest, TheRootAPathStandsOn) {
  struct Case {
    const char* name;
    const char* path;
    const char* root;
  };
  const Case cases[] = {
      {"drive folder", "C:\\Apps\\Books", "C:\\"},
      {"drive root", "C:\\", "C:\\"},
      {"drive with slash", "q:/Apps", "q:/"},
      {"share folder", "\\\\server\\share\\Apps", "\\\\server\\share\\"},
      {"share itself", "\\\\server\\share", "\\\\server\\share"},
      {"share with slashes", "//server/share/Apps", "//server/share/"},
      {"server alone", "\\\\server", ""},
      {"server and a separator", "\\\\server\\", ""},
      {"no server", "\\\\\\share", ""},
      {"no share", "\\\\server\\\\Apps", ""},
      {"drive-relative", "C:Apps", ""},
      {"rooted on the current drive", "\\Apps", ""},
      {"relative", "Apps\\Books", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::RootOf(c.path), std::string_view(c.root));
  }
}

// The root, the trailing separators and the folder above, by the text alone: a root is never
// cut, a drive's keeps its separator, a share's needs none.
TEST(PathTextTest, RootsTrailingSeparatorsAndTheFolderAbove) {
  struct Case {
    const char* name;
    const char* path;
    size_t root;
    const char* trimmed;
    const char* above;
  };
  const Case cases[] = {
      {"folder", "C:\\Apps\\", 3, "C:\\Apps", "C:\\"},
      {"several", "C:\\Apps\\\\", 3, "C:\\Apps", "C:\\"},
      {"none", "C:\\Apps", 3, "C:\\Apps", "C:\\"},
      {"two levels", "C:\\Apps\\Books", 3, "C:\\Apps\\Books", "C:\\Apps"},
      {"two levels and a trailing backslash", "C:\\Apps\\Books\\", 3, "C:\\Apps\\Books",
       "C:\\Apps"},
      {"slashes", "C:/Apps/Books/", 3, "C:/Apps/Books", "C:/Apps"},
      {"drive root", "C:\\", 3, "C:\\", "C:\\"},
      {"drive root, twice the separator", "C:\\\\", 3, "C:\\", "C:\\"},
      {"drive-relative", "C:Apps\\", 2, "C:Apps", "C:"},
      {"root of current drive", "\\", 1, "\\", "\\"},
      {"on the current drive's root", "\\Apps\\", 1, "\\Apps", "\\"},
      {"share", "\\\\server\\share\\", 14, "\\\\server\\share", "\\\\server\\share"},
      {"in a share", "\\\\server\\share\\Apps", 14, "\\\\server\\share\\Apps", "\\\\server\\share"},
      {"server alone", "\\\\server\\", 9, "\\\\server\\", "\\\\server\\"},
      {"relative", "Apps\\Books\\", 0, "Apps\\Books", "Apps"},
      {"one relative name", "Apps", 0, "Apps", "Apps"},
      {"dot parts are names", "C:\\Apps\\..", 3, "C:\\Apps\\..", "C:\\Apps"},
      {"extended drive", "\\\\?\\C:\\Apps\\", 7, "\\\\?\\C:\\Apps", "\\\\?\\C:\\"},
      {"extended drive root", "\\\\?\\C:\\", 7, "\\\\?\\C:\\", "\\\\?\\C:\\"},
      {"extended share", "\\\\?\\UNC\\server\\share\\Apps", 20, "\\\\?\\UNC\\server\\share\\Apps",
       "\\\\?\\UNC\\server\\share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::RootLength(c.path), c.root);
    EXPECT_EQ(pathtext::WithoutTrailingSeparators(c.path), c.trimmed);
    EXPECT_EQ(pathtext::FolderAbove(c.path), c.above);
    EXPECT_EQ(pathtext::RootLength(Widened(c.path)), c.root);
    EXPECT_EQ(pathtext::WithoutTrailingSeparators(Widened(c.path)), Widened(c.trimmed));
    EXPECT_EQ(pathtext::FolderAbove(Widened(c.path)), Widened(c.above));
  }
}

// The form in which the wide calls take a path past MAX_PATH: a drive's path and a share's
// get their lead, a path already in a raw or device form and one that is not full stay.
TEST(PathTextTest, TheExtendedLengthFormOfAFullPath) {
  struct Case {
    const char* name;
    const wchar_t* path;
    const wchar_t* form;
  };
  const Case cases[] = {
      {"drive folder", L"C:\\Apps\\Books", L"\\\\?\\C:\\Apps\\Books"},
      {"share folder", L"\\\\server\\share\\Apps", L"\\\\?\\UNC\\server\\share\\Apps"},
      {"raw form already", L"\\\\?\\C:\\Apps", L"\\\\?\\C:\\Apps"},
      {"raw share already", L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
      {"device form", L"\\\\.\\C:\\Apps", L"\\\\.\\C:\\Apps"},
      {"drive-relative", L"C:Apps", L"C:Apps"},
      {"relative", L"Apps\\Books", L"Apps\\Books"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathtext::ExtendedLengthForm(c.path), std::wstring(c.form));
  }
}

}  // namespace
