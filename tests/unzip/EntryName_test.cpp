// Entry names: which are refused, what a refused name leaves on disk (nothing), and how
// names are decoded.

#include "unzip/EntryName.h"

#include "tests/unzip/ExtractFixture.h"

namespace {

using pathtext::NameFault;

// A name and the one fault expected for it. The table of these serves twice: straight through
// CheckEntryName, and as the entries of a real archive.
struct NameCase {
  std::string name;
  NameFault fault;
};

// `count` times `text`, then `last`.
// A name as a trace shows it: the longest ones by their start and length.
std::string Shown(const std::string& name) {
  // Counts bytes, not characters: the 65,535-byte name is shown as its first 32 bytes and "...
  // (65535 bytes)", which keeps a failure readable.
  if (name.size() <= 64) return name;
  return name.substr(0, 32) + "... (" + std::to_string(name.size()) + " bytes)";
}

// Repeated("a/", 130, "a/") is 131 times "a/", so 262 bytes, or 261 characters without the last
// separator.
std::string Repeated(std::string_view text, size_t count, std::string_view last = "") {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += text;
  return out += last;
}

// Where a name has several faults, the row also fixes which one is reported: "C:\x.txt" holds a
// colon but counts as a drive letter, and the "." part in "a/./b.txt" counts as a trailing dot.
// The extraction test below adds these rows in this order and expects entry i to be problem i, so
// a new row must be a name that extraction refuses as unsafe.
const std::vector<NameCase> kUnsafeNames = {
    {"", NameFault::Empty},
    {"/etc/passwd", NameFault::Absolute},
    {"\\Windows\\win.ini", NameFault::Absolute},
    {"//server/share/x", NameFault::Absolute},
    {"\\\\server\\share\\x", NameFault::Absolute},
    {"C:\\x.txt", NameFault::DriveLetter},
    {"C:x.txt", NameFault::DriveLetter},
    {"c:/x.txt", NameFault::DriveLetter},
    {"1:x.txt", NameFault::Colon},  // only a letter names a drive here
    {"../x.txt", NameFault::DotDot},
    {"a/../../x.txt", NameFault::DotDot},
    {"a\\..\\..\\x.txt", NameFault::DotDot},
    {"a/..", NameFault::DotDot},
    {"a//b.txt", NameFault::EmptyPart},
    {"a\\\\b.txt", NameFault::EmptyPart},
    {"a/./b.txt", NameFault::TrailingDotOrBlank},
    {"tab\there.txt", NameFault::ControlCharacter},
    {"nul\x01.txt", NameFault::ControlCharacter},
    {"del\x7f.txt", NameFault::ControlCharacter},
    {"file.txt:stream", NameFault::Colon},
    {"a/b:c", NameFault::Colon},
    {"what?.txt", NameFault::ReservedCharacter},
    {"a<b>.txt", NameFault::ReservedCharacter},
    {"star*.txt", NameFault::ReservedCharacter},
    {"say \"hi\".txt", NameFault::ReservedCharacter},
    {"Data/a|b.txt", NameFault::ReservedCharacter},
    {"CON", NameFault::ReservedDevice},
    {"con.txt", NameFault::ReservedDevice},
    {"Data/NUL", NameFault::ReservedDevice},
    {"aux .log", NameFault::ReservedDevice},
    {"PRN/x.txt", NameFault::ReservedDevice},
    {"COM1", NameFault::ReservedDevice},
    {"lpt9.dat", NameFault::ReservedDevice},
    {"COM\xC2\xB9", NameFault::ReservedDevice},
    {"com\xC2\xB2.log", NameFault::ReservedDevice},
    {"COM\xC2\xB3", NameFault::ReservedDevice},
    {"LPT\xC2\xB9", NameFault::ReservedDevice},
    {"Lpt\xC2\xB2.txt", NameFault::ReservedDevice},
    {"x/LPT\xC2\xB3", NameFault::ReservedDevice},
    {"CONIN$", NameFault::ReservedDevice},
    {"conin$.txt", NameFault::ReservedDevice},
    {"CONOUT$", NameFault::ReservedDevice},
    {"Conout$ .log", NameFault::ReservedDevice},
    {"name.", NameFault::TrailingDotOrBlank},
    {"name ", NameFault::TrailingDotOrBlank},
    {"dir./x.txt", NameFault::TrailingDotOrBlank},
    {"dir /x.txt", NameFault::TrailingDotOrBlank},
    // The longest name a header holds, 65,535 bytes of one-letter folders.
    {Repeated("a/", 32767, "a"), NameFault::TooLong},
    {Repeated("x", 260), NameFault::TooLong},
    {Repeated("a/", 130, "a/"), NameFault::TooLong},  // a folder of 261 characters
    {Repeated("\xF0\x9D\x84\x9E", 130), NameFault::TooLong},  // two UTF-16 characters each
};

// Near misses of the rules above, so that a check grown too strict fails here: "COM10" has two
// digits, "LPT" has none, "CONIN" lacks its "$", and "LPT\xC2\xBC" ends in a quarter sign and not
// a superscript digit. At the length limit, 129 characters of two UTF-16 units each plus "x" make
// 259, the longest that passes.
const std::vector<std::string> kSafeNames = {
    "a.txt", "Bin/App.exe", "Bin\\App.exe", "dir/", "..hidden", "a..b.txt", ".profile",
    "COM10", "CONSOLE.txt", "LPT", "nul-device.txt", "x/y/z/deep.bin", "über/ß.txt",
    "COM\xC2\xB9x", "LPT\xC2\xBC", "CONIN", "CONOUT$$", "pipe-less.txt",
    // 259 characters: a folder's last separator is not counted, UTF-8 is counted in UTF-16.
    Repeated("x", 259), Repeated("a/", 129, "a/"), Repeated("\xC3\xBC", 259),
    Repeated("\xF0\x9D\x84\x9E", 129, "x"),
};

TEST(EntryNameTest, UnsafeNamesAreRefusedForTheirReason) {
  for (const NameCase& c : kUnsafeNames) {
    SCOPED_TRACE(Shown(c.name));
    unzip::EntryPath path;
    EXPECT_EQ(unzip::CheckEntryName(c.name, &path), c.fault);
  }
  // Embedded NUL: the header stores the name's length, so a NUL can be inside it.
  unzip::EntryPath path;
  // The length is given because a view made from the bare literal would stop at the NUL and hold
  // only "a".
  EXPECT_EQ(unzip::CheckEntryName(std::string_view("a\0b.txt", 7), &path),
            NameFault::ControlCharacter);
}

TEST(EntryNameTest, SafeNamesSplitAtBothSeparators) {
  for (const std::string& name : kSafeNames) {
    SCOPED_TRACE(Shown(name));
    unzip::EntryPath path;
    EXPECT_EQ(unzip::CheckEntryName(name, &path), NameFault::None);
  }
  unzip::EntryPath path;
  // Both separators stand in one name, so a split that knows only one of them would leave two
  // parts and not three.
  ASSERT_EQ(unzip::CheckEntryName("Bin\\Sub/App.exe", &path), NameFault::None);
  EXPECT_EQ(path.parts, (std::vector<std::string>{"Bin", "Sub", "App.exe"}));
  EXPECT_FALSE(path.directory);
  // The same path object is used again on purpose: the expected parts hold only "Data", so what
  // the earlier call left in it must be replaced and not added to.
  ASSERT_EQ(unzip::CheckEntryName("Data/", &path), NameFault::None);
  EXPECT_EQ(path.parts, (std::vector<std::string>{"Data"}));
  EXPECT_TRUE(path.directory);
}

TEST(EntryNameTest, NamesAreDecodedAsFlaggedUtf8OrCp437OrMatchingUnicodePath) {
  // The literal is split because "b" and "e" are hex digits and would otherwise be read as part of
  // the \x81 escape.
  EXPECT_EQ(unzip::DecodeEntryName("\x81" "ber.txt", false, std::nullopt), "über.txt");
  EXPECT_EQ(unzip::DecodeEntryName("\xE1\xE9\x9B", false, std::nullopt), "ßΘ¢");
  EXPECT_EQ(unzip::DecodeEntryName("\xC3\xBC" "ber.txt", true, std::nullopt), "über.txt");
  // C3 opens a two-byte sequence that 28, a plain "(", cannot continue. A flagged name that is not
  // valid UTF-8 gives no name at all; it is not read as CP437 instead.
  EXPECT_EQ(unzip::DecodeEntryName("\xC3\x28", true, std::nullopt), std::nullopt);
  EXPECT_EQ(unzip::DecodeEntryName("\xED\xA0\x80", true, std::nullopt), std::nullopt);  // surrogate
  EXPECT_EQ(unzip::DecodeEntryName("\xC0\xAF", true, std::nullopt), std::nullopt);      // overlong '/'
  // A Unicode path given as the third argument wins over the header's own bytes, even when the
  // UTF-8 flag is off.
  EXPECT_EQ(unzip::DecodeEntryName("plain", false, std::string("\xE6\x97\xA5.txt")), "日.txt");
}

// A device name can reach the check in either encoding: CP437 has the superscript two.
TEST(EntryNameTest, DeviceNamesAreRefusedAfterDecoding) {
  // As a raw byte, FD is not the superscript two that the device rule knows; it becomes that only
  // by decoding, so the check has to run on the decoded name. CP437 has no superscript three,
  // hence the flagged UTF-8 row.
  for (auto [bytes, flaggedUtf8] : {std::pair{"COM\xFD", false}, std::pair{"lpt\xFD.txt", false},
                                    std::pair{"COM\xC2\xB3", true}}) {
    SCOPED_TRACE(bytes);
    std::optional<std::string> name = unzip::DecodeEntryName(bytes, flaggedUtf8, std::nullopt);
    ASSERT_TRUE(name);
    unzip::EntryPath path;
    EXPECT_EQ(unzip::CheckEntryName(*name, &path), NameFault::ReservedDevice);
  }
}

// On several threads too: the order of extraction is worked out from every name first.
class UnsafeNameExtractTest : public ThreadedExtractTest {};
UNZIP_INSTANTIATE_THREADED(UnsafeNameExtractTest);

TEST_P(UnsafeNameExtractTest, UnsafeEntriesWriteNothingAndTheOthersGoOn) {
  // Without the flag the names would be decoded as CP437, and "COM\xC2\xB9" would turn into "COM"
  // and two box-drawing characters, which is no device name.
  testzip::EntryOptions utf8;
  utf8.utf8 = true;
  testzip::ZipBuilder zip;
  // The unsafe names go in first, so that an entry's index in the archive equals its row in the
  // table.
  for (const NameCase& c : kUnsafeNames) zip.AddFile(c.name, "payload", utf8);
  zip.AddFile("safe/kept.txt", "kept");
  zip.AddSymlink("link", "../../outside");
  unzip::ExtractResult result = Extract(zip, Overwrite());

  // Bad names are problems of single entries; the archive as a whole still counts as read without
  // error.
  ASSERT_EQ(result.error, unzip::ArchiveError::None);
  std::string report;
  for (const unzip::Problem& p : result.problems) report += unzip::Describe(p) + "\n";
  EXPECT_EQ(result.filesWritten, 1u);
  // One problem for each row and one for the symbolic link. This must be an ASSERT, since the loop
  // below indexes the list by row.
  ASSERT_EQ(result.problems.size(), std::size(kUnsafeNames) + 1) << report;
  for (size_t i = 0; i < std::size(kUnsafeNames); ++i) {
    SCOPED_TRACE(Shown(kUnsafeNames[i].name));
    EXPECT_EQ(result.problems[i].kind, unzip::ProblemKind::UnsafeName);
    // Holds for each thread count: problems are expected in archive order, whichever thread met
    // them.
    EXPECT_EQ(result.problems[i].index, i);
  }
  EXPECT_EQ(result.problems.back().kind, unzip::ProblemKind::SymbolicLink);
  // The tree is compared as a whole, so a stray folder left by a refused name fails the test as
  // much as a file would.
  EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/safe/", "target/safe/kept.txt"}));
}

TEST_P(UnsafeNameExtractTest, NameFlaggedUtf8ThatIsNotUtf8IsReported) {
  testzip::EntryOptions utf8;
  utf8.utf8 = true;
  testzip::ZipBuilder zip;
  // FF occurs nowhere in valid UTF-8. The good entry comes second, to show that extraction goes on
  // after the bad one.
  zip.AddFile("bad\xFF.txt", "x", utf8).AddFile("\xE6\x97\xA5\xE6\x9C\xAC.txt", "ok", utf8);
  unzip::ExtractResult result = Extract(zip, Overwrite());
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].kind, unzip::ProblemKind::UndecodableName);
  EXPECT_EQ(Read("target/日本.txt"), "ok");
}

TEST_P(UnsafeNameExtractTest, UnicodePathFieldIsUsedOnlyWhenItMatchesItsHeader) {
  testzip::EntryOptions fresh, stale;
  fresh.centralExtra = testzip::UnicodePathExtra("Fresh.txt", "Fr\xC3\xA9sh.txt");
  // This field was made for a header called "renamed since", but the entry is called Stale.txt, so
  // its accented name must be ignored and the header's name kept.
  stale.centralExtra = testzip::UnicodePathExtra("renamed since", "St\xC3\xA1le.txt");
  testzip::ZipBuilder zip;
  zip.AddFile("Fresh.txt", "1", fresh).AddFile("Stale.txt", "2", stale);
  Extract(zip, Overwrite());
  EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/Frésh.txt", "target/Stale.txt"}));
}

}  // namespace
