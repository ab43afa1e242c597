// Extraction into a folder: the three options, file times, what a damaged entry leaves
// behind, and what the count counts.

#include <algorithm>
#include <cctype>
#include <cstring>

#include <map>
#include <optional>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "testsupport/MemoryFileSystem.h"
#include "tests/unzip/ExtractFixture.h"
#include "unzip/Format.h"

namespace {

using testzip::EntryOptions;
using testzip::ZipBuilder;
using namespace unzip::format;

constexpr int64_t kJuly2020 = 1593597600;  // 2020-07-01 10:00:00 UTC

EntryOptions WithUnixTime(int64_t seconds) {
  EntryOptions o;
  o.unixTime = seconds;
  return o;
}

class ExtractOptionsTest : public ThreadedExtractTest {};
UNZIP_INSTANTIATE_THREADED(ExtractOptionsTest);

TEST_P(ExtractOptionsTest, DirNamesWritesBelowStoredFoldersOtherwiseFlat) {
  ZipBuilder zip;
  zip.AddDirectory("Empty/").AddFile("Bin/Tools/App.exe", "app").AddFile("top.txt", "top");
  unzip::ExtractResult withNames = Extract(zip, {true, true, false});
  EXPECT_EQ(withNames.filesWritten, 2u);
  EXPECT_EQ(withNames.foldersMade, 1u);
  EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/Empty/", "target/Bin/",
                                           "target/Bin/Tools/", "target/Bin/Tools/App.exe",
                                           "target/top.txt"}));
  fs::remove_all(target());
  unzip::ExtractResult flat = Extract(zip, {false, true, false});
  EXPECT_EQ(flat.filesWritten, 2u);
  EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/App.exe", "target/top.txt"}));
}

TEST_P(ExtractOptionsTest, OverwriteReplacesAndWithoutItExistingFilesStay) {
  Write("target/a.txt", "old");
  ZipBuilder zip;
  zip.AddFile("a.txt", "new").AddFile("b.txt", "b");
  unzip::ExtractResult keep = Extract(zip, {true, false, false});
  EXPECT_EQ(Read("target/a.txt"), "old");
  EXPECT_EQ(keep.filesWritten, 1u);
  EXPECT_EQ(keep.skipped, 1u);
  unzip::ExtractResult replace = Extract(zip, Overwrite());
  EXPECT_EQ(Read("target/a.txt"), "new");
  EXPECT_EQ(replace.filesWritten, 2u);
}

TEST_P(ExtractOptionsTest, TargetFolderAndItsParentsAreMade) {
  ZipBuilder zip;
  zip.AddFile("a.txt", "a");
  fs::path archive = root() / "archive.zip";
  zip.WriteTo(archive);
  fs::path deep = root() / "not" / "there" / "yet";
  unzip::ExtractResult result =
      unzip::ExtractArchive(Utf8(archive), Utf8(deep), Overwrite(), Disk(), threads());
  EXPECT_EQ(result.filesWritten, 1u);
  EXPECT_EQ(testzip::ReadBytes(deep / "a.txt"), "a");
}

TEST_P(ExtractOptionsTest, FilesGetTheirTimesFromNtfsThenExtendedThenDos) {
  EntryOptions both = WithUnixTime(kJuly2020 - 3600);
  both.ntfsTime = static_cast<uint64_t>(UnixTicks(kJuly2020) + 1234567);  // sub-second kept
  ZipBuilder zip;
  zip.AddFile("ntfs.txt", "1", both).AddFile("ut.txt", "2", WithUnixTime(kJuly2020 + 60));
  Extract(zip, Overwrite());
  EXPECT_EQ(Modified(target() / "ntfs.txt"), UnixTicks(kJuly2020) + 1234567);
  EXPECT_EQ(Modified(target() / "ut.txt"), UnixTicks(kJuly2020 + 60));
}

// Update mode against a file already on disk. The archive's time is what an extraction of
// the entry gives the file (checked above for NTFS and extended times, and below for DOS).
struct UpdateCase {
  const char* name;
  bool dosOnly;
  bool existing;
  int64_t offsetTicks;  // existing file's time minus the archived time
  bool written;
};

const UpdateCase kUpdateCases[] = {
    {"absent", true, false, 0, true},
    {"dos, existing 10 s older", true, true, -10 * unzip::kTicksPerSecond, true},
    {"dos, existing 2.5 s older", true, true, -25'000'000, true},
    {"dos, existing equal", true, true, 0, false},
    {"dos, existing 1 s newer (same 2-s step)", true, true, unzip::kTicksPerSecond, false},
    {"dos, existing 1.5 s older (rounds up to equal)", true, true, -15'000'000, false},
    {"dos, existing 0.1 s older (rounds up to equal)", true, true, -1'000'000, false},
    {"dos, existing 10 s newer", true, true, 10 * unzip::kTicksPerSecond, false},
    {"ut, existing 1 s older", false, true, -unzip::kTicksPerSecond, true},
    {"ut, existing 0.5 s older", false, true, -5'000'000, true},
    {"ut, existing equal", false, true, 0, false},
    {"ut, existing 1 s newer", false, true, unzip::kTicksPerSecond, false},
};

TEST_P(ExtractOptionsTest, UpdateWritesOnlyWhenAbsentOrStrictlyNewer) {
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    ZipBuilder zip;
    EntryOptions options = c.dosOnly ? EntryOptions{} : WithUnixTime(kJuly2020);
    options.dosTime = {2020, 7, 1, 12, 0, 0};
    zip.AddFile("f.txt", "archived", options);
    // The archived time as extraction gives it, from a first extraction.
    ASSERT_EQ(Extract(zip, Overwrite()).filesWritten, 1u);
    unzip::Ticks archived = Modified(target() / "f.txt");
    if (c.existing) {
      Write("target/f.txt", "on disk");
      SetModified(target() / "f.txt", archived + c.offsetTicks);
    } else {
      fs::remove(target() / "f.txt");
    }
    unzip::ExtractResult result = Extract(zip, Update());
    EXPECT_EQ(Read("target/f.txt"), c.written ? "archived" : "on disk");
    EXPECT_EQ(result.filesWritten, c.written ? 1u : 0u);
    EXPECT_EQ(result.skipped, c.written ? 0u : 1u);
    EXPECT_TRUE(result.problems.empty());
  }
}

// A DOS time is the local time of its own date: a summer time is read with summer's offset
// even in winter. Pinned with a zone of known rules. Natively the test sets TZ itself. Wine
// takes its zone from TZ only when a program starts, so the Windows build runs this test
// once more in a CTest entry that starts the program with TZ set (see CMakeLists.txt).
TEST_P(ExtractOptionsTest, DosTimeIsReadAsLocalTimeOfItsDate) {
#ifdef _WIN32
  if (getenv("UNZIP_TEST_ZONE") == nullptr) {
    GTEST_SKIP() << "runs in the CTest entry ...CentralEurope, which starts it in that zone";
  }
#else
  std::string saved = getenv("TZ") ? getenv("TZ") : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
#endif
  EntryOptions summer, winter;
  summer.dosTime = {2020, 7, 1, 12, 0, 0};
  winter.dosTime = {2020, 1, 15, 12, 0, 0};
  ZipBuilder zip;
  zip.AddFile("summer.txt", "s", summer).AddFile("winter.txt", "w", winter);
  Extract(zip, Overwrite());
  EXPECT_EQ(Modified(target() / "summer.txt"), UnixTicks(kJuly2020));      // 12:00 CEST
  EXPECT_EQ(Modified(target() / "winter.txt"), UnixTicks(1579086000));     // 12:00 CET
#ifndef _WIN32
  if (saved.empty()) unsetenv("TZ"); else setenv("TZ", saved.c_str(), 1);
  tzset();
#endif
}

// A damaged entry over an existing file: the file stays exactly as it was, no temporary
// file is left, and the next entry is still written.
struct DamageCase {
  const char* name;
  testzip::Method method;
  unzip::ProblemKind kind;
  void (*damage)(std::string& bytes, const testzip::ArchiveLayout& layout);
  bool dataDescriptor = false;  // the CRC and sizes follow the data
};

const DamageCase kDamageCases[] = {
    {"stored data byte flipped", testzip::Method::Stored, unzip::ProblemKind::CrcMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) { b[l.entries[0].data + 3] ^= 0x20; }},
    {"deflated data cut short", testzip::Method::Deflated, unzip::ProblemKind::SizeMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) {
       // Both headers declare a larger size than the stream gives.
       testzip::PutU32(b, l.entries[0].localHeader + local_header::kSize, 5000);
       testzip::PutU32(b, l.entries[0].centralHeader + central_header::kSize, 5000);
     }},
    {"deflated output longer than declared", testzip::Method::Deflated,
     unzip::ProblemKind::TooLong,
     [](std::string& b, const testzip::ArchiveLayout& l) {
       testzip::PutU32(b, l.entries[0].localHeader + local_header::kSize, 10);
       testzip::PutU32(b, l.entries[0].centralHeader + central_header::kSize, 10);
     }},
    {"local CRC differs from central", testzip::Method::Deflated,
     unzip::ProblemKind::HeaderMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) {
       testzip::PutU32(b, l.entries[0].localHeader + local_header::kCrc32, 0x12345678);
     }},
    {"local method differs from central", testzip::Method::Deflated,
     unzip::ProblemKind::HeaderMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) {
       testzip::PutU16(b, l.entries[0].localHeader + local_header::kMethod, 0);
     }},
    {"local header signature broken", testzip::Method::Stored, unzip::ProblemKind::HeaderMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) { b[l.entries[0].localHeader] = 'X'; }},
    // The descriptor agrees with the central record; only the data is wrong, and only the
    // CRC-32 shows it.
    {"data byte flipped, stored with a data descriptor", testzip::Method::Stored,
     unzip::ProblemKind::CrcMismatch,
     [](std::string& b, const testzip::ArchiveLayout& l) { b[l.entries[0].data + 3] ^= 0x20; },
     true},
};

TEST_P(ExtractOptionsTest, DamagedEntryKeepsTheExistingFile) {
  const std::string content(1000, 'z');
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    Write("target/app.dat", "previous version");
    EntryOptions options;
    options.method = c.method;
    options.dataDescriptor = c.dataDescriptor;
    ZipBuilder zip;
    zip.AddFile("app.dat", content + "tail", options).AddFile("next.txt", "next");
    testzip::ArchiveLayout layout;
    std::string bytes = zip.Build(&layout);
    c.damage(bytes, layout);
    unzip::ExtractResult result = Extract(bytes, Overwrite());
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].kind, c.kind) << unzip::Describe(result.problems[0]);
    EXPECT_EQ(result.problems[0].name, "app.dat");
    EXPECT_EQ(Read("target/app.dat"), "previous version");
    EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/app.dat", "target/next.txt"}));
    EXPECT_EQ(result.filesWritten, 1u);
  }
}

TEST_P(ExtractOptionsTest, CountIsFilesActuallyWritten) {
  Write("target/newer.txt", "keep");
  SetModified(target() / "newer.txt", UnixTicks(kJuly2020 + 100));
  EntryOptions encrypted, lzma;
  encrypted.encrypted = true;
  lzma.methodCode = 14;
  ZipBuilder zip;
  zip.AddDirectory("Folder/")
      .AddFile("Folder/one.txt", "1")
      .AddFile("two.txt", "2")
      .AddFile("newer.txt", "old", WithUnixTime(kJuly2020))
      .AddFile("../escape.txt", "x")
      .AddFile("secret.txt", "x", encrypted)
      .AddFile("packed.txt", "x", lzma);
  unzip::ExtractResult result = Extract(zip, Update());
  EXPECT_EQ(result.filesWritten, 2u);
  EXPECT_EQ(result.foldersMade, 1u);
  EXPECT_EQ(result.skipped, 1u);
  ASSERT_EQ(result.problems.size(), 3u);
  EXPECT_EQ(result.problems[0].kind, unzip::ProblemKind::UnsafeName);
  EXPECT_EQ(result.problems[1].kind, unzip::ProblemKind::Encrypted);
  EXPECT_EQ(result.problems[2].kind, unzip::ProblemKind::UnsupportedMethod);
  EXPECT_EQ(Read("target/newer.txt"), "keep");
}

// Entries that write one file count once: the count is of files on disk, whichever entry
// wrote last.
struct DuplicateCase {
  const char* name;
  std::vector<const char*> entries;  // written in this order, with contents "1", "2", ...
  bool directoryNames;
  int posixFiles, windowsFiles;
  const char* existing = nullptr;    // a file there before, not the archive's
};

const DuplicateCase kDuplicateCases[] = {
    {"one name twice", {"a.txt", "a.txt"}, true, 1, 1},
    {"one name three times in a folder", {"d/a.txt", "d/a.txt", "d/a.txt"}, true, 1, 1},
    {"names in other letter case", {"Read.me", "READ.ME"}, true, 2, 1},
    {"folders in other letter case", {"Bin/a.txt", "BIN/a.txt"}, true, 2, 1},
    {"one name from two folders, flat", {"x/a.txt", "y/a.txt"}, false, 1, 1},
    {"a file there before is replaced once", {"a.txt", "b.txt"}, true, 2, 2, "a.txt"},
    {"a file there before, then one name twice", {"a.txt", "a.txt"}, true, 1, 1, "a.txt"},
};

TEST_P(ExtractOptionsTest, CountIsOfFilesOnDisk) {
  for (const DuplicateCase& c : kDuplicateCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    if (c.existing != nullptr) Write(std::string("target/") + c.existing, "before");
    ZipBuilder zip;
    int n = 0;
    for (const char* entry : c.entries) zip.AddFile(entry, std::to_string(++n));
    unzip::ExtractResult result = Extract(zip, {c.directoryNames, true, false});
    EXPECT_TRUE(result.problems.empty());
    uint32_t onDisk = 0;
    uint64_t bytesOnDisk = 0;
    for (const auto& item : fs::recursive_directory_iterator(target())) {
      onDisk += item.is_regular_file();
      if (item.is_regular_file()) bytesOnDisk += item.file_size();
    }
    // Bytes as files: an entry replaced by a later one of the same file counts no more.
    EXPECT_EQ(result.bytesWritten, bytesOnDisk);
#ifdef _WIN32
    EXPECT_EQ(onDisk, static_cast<uint32_t>(c.windowsFiles));
#else
    EXPECT_EQ(onDisk, static_cast<uint32_t>(c.posixFiles));
#endif
    EXPECT_EQ(result.filesWritten, onDisk);
    // The last entry of a name is what the file holds.
    std::string last = c.directoryNames ? c.entries.back() : "a.txt";
    EXPECT_EQ(Read("target/" + last), std::to_string(c.entries.size()));
  }
}

// Temporary files that no one holds (a killed extraction's) are removed from a folder before
// the first file is written into it, whatever process id their names carry; a file that a
// writer holds stays, and so do a link of such a name and what it leads to, and every file of
// another name.
enum class Planted {
  File,     // a file no one has open
  Held,     // a file held as a live extraction holds its temporary file
  LinkOut,  // a link to a file outside the target
  LinkToTwin,  // a link to a file beside it whose name differs in the lead's letter case alone
};

struct LeftoverCase {
  const char* name;
  // Below the target; {lead} is the seam's lead, {other} another seam's, {dead}, {running} and
  // {self} stand for a process id.
  const char* file;
  Planted planted;
  bool removed;
};

const LeftoverCase kLeftoverCases[] = {
    {"ended process, in the target", "{lead}{dead}-3.tmp", Planted::File, true},
    {"ended process, in a folder written to", "Sub/{lead}{dead}-0.tmp", Planted::File, true},
    {"ended process, counter of many digits", "{lead}{dead}-18446744073709551615.tmp",
     Planted::File, true},
    {"ended process, in a folder not written to", "Other/{lead}{dead}-3.tmp", Planted::File, false},
    // A name's id may be another machine's process, or an id the system has handed out again.
    {"id of a process that runs, no one holds it", "{lead}{running}-3.tmp", Planted::File, true},
    {"this process's id, no one holds it", "{lead}{self}-3.tmp", Planted::File, true},
    {"held by its writer, id of an ended process", "{lead}{dead}-4.tmp", Planted::Held, false},
    {"held by its writer, in a folder written to", "Sub/{lead}{running}-4.tmp", Planted::Held, false},
    {"link to a file outside", "{lead}{dead}-5.tmp", Planted::LinkOut, false},
    {"link to a twin in another letter case", "{lead}{dead}-6.tmp", Planted::LinkToTwin, false},
    {"other ending", "{lead}{dead}-3.tmp.bak", Planted::File, false},
    {"other extension case", "{lead}{dead}-3.TMP", Planted::File, false},
    {"no counter", "{lead}{dead}.tmp", Planted::File, false},
    {"letters for the id", "{lead}x{dead}-3.tmp", Planted::File, false},
    {"a blank in it", "{lead}{dead} -3.tmp", Planted::File, false},
    {"id of more than 64 bits", "{lead}18446744073709551616-3.tmp", Planted::File, false},
    {"other lead", "unz{dead}-3.tmp", Planted::File, false},
    {"the other system's lead", "{other}{dead}-3.tmp", Planted::File, false},
    {"the archive's own file of such a name is written", "{lead}{dead}-9.tmp", Planted::File, false},
};

std::string Uppered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The case's file name with its marks replaced.
std::string Named(std::string name, const std::map<std::string, std::string>& marks) {
  for (const auto& [mark, value] : marks) {
    for (size_t at; (at = name.find(mark)) != std::string::npos;) name.replace(at, mark.size(), value);
  }
  return name;
}

// An open file that no one else can take for a leftover, held the way the seam's own
// extraction holds its temporary file.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path) {
#ifdef _WIN32
    handle_ = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << Utf8(path);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << Utf8(path);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0) << Utf8(path);
#endif
  }
  ~HeldFile() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

TEST_P(ExtractOptionsTest, TemporaryFilesThatNoOneHoldsAreRemoved) {
#ifdef _WIN32
  const std::string lead = "~unz", other = ".unz", self = std::to_string(::GetCurrentProcessId());
#else
  const std::string lead = ".unz", other = "~unz", self = std::to_string(::getpid());
#endif
  const std::map<std::string, std::string> marks = {
      {"{lead}", lead}, {"{other}", other}, {"{self}", self},
      {"{dead}", std::to_string(EndedProcessId())},
      {"{running}", std::to_string(RunningProcessId())}};
  const fs::path canary = root() / "outside" / "canary.txt";
  for (const LeftoverCase& c : kLeftoverCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    std::string file = Named(c.file, marks);
    Write("outside/canary.txt", "canary");
    Write("target/Other/mine.txt", "mine");
    std::optional<HeldFile> held;
    // Not a temporary file's name: a user's file, which Wine's host folder can hold beside one.
    std::string twin = Named(c.file, {{"{lead}", Uppered(lead)}, {"{dead}", marks.at("{dead}")}});
    if (c.planted == Planted::LinkOut) {
      fs::create_directories((target() / FromUtf8(file)).parent_path());
      MakeLink(target() / FromUtf8(file), canary);
    } else if (c.planted == Planted::LinkToTwin) {
      Write("target/" + twin, "canary");
      MakeLink(target() / FromUtf8(file), target() / FromUtf8(twin));
    } else {
      Write("target/" + file, "left");
      if (c.planted == Planted::Held) held.emplace(target() / FromUtf8(file));
    }
    ZipBuilder zip;
    zip.AddFile("top.txt", "top").AddFile("Sub/in.txt", "in");
    bool archived = std::string(c.name).starts_with("the archive's own");
    if (archived) zip.AddFile(file, "archived");
    unzip::ExtractResult result = Extract(zip, Overwrite());
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(fs::exists(fs::symlink_status(target() / FromUtf8(file))), !c.removed);
    if (archived) {
      EXPECT_EQ(Read("target/" + file), "archived");
    }
    EXPECT_EQ(Read("outside/canary.txt"), "canary");
    if (c.planted == Planted::LinkToTwin) {
      EXPECT_EQ(Read("target/" + twin), "canary");
    }
    EXPECT_EQ(Read("target/Other/mine.txt"), "mine");
    EXPECT_EQ(Read("target/Sub/in.txt"), "in");
    held.reset();
    RemoveLinks();
  }
}

// The same rule in the in-memory file system, which the engine's fault tests and the fuzzer
// stand on: a link there leads nowhere, so it only has to stay.
TEST(MemoryFileSystemLeftovers, TemporaryFilesThatNoOneHoldsAreRemoved) {
  const std::map<std::string, std::string> marks = {
      {"{lead}", testfs::MemoryFileSystem::kTemporaryLead}, {"{other}", "~unz"}, {"{self}", "1"},
      {"{dead}", "4000"}, {"{running}", "4001"}};
  for (const LeftoverCase& c : kLeftoverCases) {
    SCOPED_TRACE(c.name);
    testfs::MemoryFileSystem fs;
    std::string file = Named(c.file, marks);
    fs.AddFile("target/Other/mine.txt", "mine");
    if (c.planted == Planted::LinkOut || c.planted == Planted::LinkToTwin) {
      fs.AddLink("target/" + file);
    } else {
      fs.AddFile("target/" + file, "left");
      fs.Hold("target/" + file, c.planted == Planted::Held);
    }
    ZipBuilder zip;
    zip.AddFile("top.txt", "top").AddFile("Sub/in.txt", "in");
    bool archived = std::string(c.name).starts_with("the archive's own");
    if (archived) zip.AddFile(file, "archived");
    fs.AddFile("archive.zip", zip.Build());
    unzip::ExtractResult result =
        unzip::ExtractArchive("archive.zip", "target", {true, true, false}, fs, 1);
    EXPECT_TRUE(result.problems.empty());
    std::set<std::string> tree = fs.Tree("target");
    EXPECT_EQ(tree.count(file), c.removed ? 0u : 1u);
    if (archived) {
      EXPECT_EQ(fs.Read("target/" + file), "archived");
    }
    EXPECT_EQ(fs.Read("target/Other/mine.txt"), "mine");
    EXPECT_EQ(fs.Read("target/Sub/in.txt"), "in");
  }
}

#ifdef _WIN32
// The Win32 seam makes a folder's temporary files in a staging folder inside it, named as a
// temporary file is. One that a killed extraction left goes, with the temporary files in it,
// before the first file is written into its folder. One that holds anything else stays with
// what it holds, and so do one in use (held without sharing deletion, as a live extraction
// holds its own), a staging-named folder inside one (the sweep goes one level in), and a link
// of such a name with what it leads to.
struct StagingLeftoverCase {
  const char* name;
  std::vector<std::string> planted;  // below the test folder; "/" at the end for a folder
  std::vector<std::string> kept;     // of those, what is still there afterwards
  bool held = false;                 // the first planted folder is held as in use
  bool link = false;                 // the first planted name is a link to outside/lead
};

// Count leftover temporary files in Folder, the one of number Staging a staging folder
// holding another.
std::vector<std::string> LeftAmong(const std::string& folder, int staging, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = folder + "{left}-" + std::to_string(i) + ".tmp";
    names.push_back(i == staging ? name + "/{left}-99.tmp" : name);
  }
  return names;
}

TEST_F(ExtractTest, StagingFoldersThatNoOneHoldsAreRemoved) {
  const std::string left = "~unz" + std::to_string(EndedProcessId());
  auto named = [&](std::string text) { return Named(std::move(text), {{"{left}", left}}); };
  const StagingLeftoverCase cases[] = {
      {"a killed extraction's, in a folder written to",
       {"target/Sub/{left}-7.tmp/{left}-8.tmp"},
       {}},
      {"a killed extraction's, in the target", {"target/{left}-7.tmp/{left}-8.tmp"}, {}},
      {"empty", {"target/Sub/{left}-7.tmp/"}, {}},
      {"among leftover temporary files", LeftAmong("target/Sub/", 3, 20), {}},
      {"holding another file",
       {"target/Sub/{left}-7.tmp/{left}-8.tmp", "target/Sub/{left}-7.tmp/keep.txt"},
       {"target/Sub/{left}-7.tmp/keep.txt"}},
      {"holding a folder of such a name",
       {"target/Sub/{left}-7.tmp/{left}-9.tmp/{left}-8.tmp"},
       {"target/Sub/{left}-7.tmp/{left}-9.tmp/{left}-8.tmp"}},
      {"in use", {"target/Sub/{left}-7.tmp/"}, {"target/Sub/{left}-7.tmp/"}, true},
      {"a link to a folder outside",
       {"target/Sub/{left}-7.tmp", "outside/lead/{left}-8.tmp"},
       {"target/Sub/{left}-7.tmp", "outside/lead/{left}-8.tmp"},
       false,
       true},
  };
  for (const StagingLeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    fs::remove_all(root() / "outside");
    Write("outside/canary.txt", "canary");
    for (size_t i = 0; i < c.planted.size(); ++i) {
      std::string planted = named(c.planted[i]);
      if (i == 0 && c.link) {
        fs::create_directories(root() / "outside" / "lead");
        fs::create_directories((root() / FromUtf8(planted)).parent_path());
        MakeLink(root() / FromUtf8(planted), root() / "outside" / "lead");
      } else if (planted.ends_with("/")) {
        fs::create_directories(root() / FromUtf8(planted));
      } else {
        Write(planted, "left");
      }
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.held) {
      held = ::CreateFileW((root() / FromUtf8(named(c.planted[0]))).c_str(),
                           FILE_LIST_DIRECTORY | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    ZipBuilder zip;
    zip.AddFile("top.txt", "top").AddFile("Sub/in.txt", "in");
    unzip::ExtractResult result = Extract(zip, Overwrite());
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(Read("target/Sub/in.txt"), "in");
    EXPECT_EQ(Read("outside/canary.txt"), "canary");
    for (const std::string& planted : c.planted) {
      std::string path = named(planted);
      bool kept = std::find(c.kept.begin(), c.kept.end(), planted) != c.kept.end();
      // What a kept folder held is kept too.
      for (const std::string& k : c.kept) kept = kept || named(k).starts_with(path);
      EXPECT_EQ(fs::exists(fs::symlink_status(root() / FromUtf8(path))), kept) << path;
    }
    RemoveLinks();
  }
}
#endif

// Several extractions of one archive into one folder at the same moment, as installations from
// one kit on several workstations or in several sessions are: each writes every file, over a
// file that another has just put in place or is looking at, and the folder ends up holding the
// archive's files and no temporary file. (The counts are not compared: the system gives a
// replaced file's identity to the next new file, and the count, which goes by identity, cannot
// tell another run's file from one of its own.)
TEST_P(ExtractOptionsTest, ExtractionsIntoOneFolderAtOnceAllComplete) {
  constexpr int kFiles = 40, kAtOnce = 4;
  ZipBuilder zip;
  std::set<std::string> expected = {"target/", "target/Sub/"};
  for (int i = 0; i < kFiles; ++i) {
    std::string name = (i % 2 ? "Sub/f" : "f") + std::to_string(i) + ".txt";
    zip.AddFile(name, "content " + std::to_string(i));
    expected.insert("target/" + name);
  }
  fs::path archive = root() / "archive.zip";
  testzip::WriteBytes(archive, zip.Build());
  // The first round makes the files, the next ones replace them.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<unzip::ExtractResult> results(kAtOnce);
    std::vector<std::thread> runs;
    for (unzip::ExtractResult& result : results) {
      runs.emplace_back([&] {
        result = unzip::ExtractArchive(Utf8(archive), Utf8(target()), Overwrite(),
                                       Disk(), threads());
      });
    }
    for (std::thread& run : runs) run.join();
    for (const unzip::ExtractResult& result : results) {
      EXPECT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
      for (const unzip::Problem& p : result.problems) ADD_FAILURE() << unzip::Describe(p);
    }
    EXPECT_EQ(Tree(), expected);
    for (int i = 0; i < kFiles; ++i) {
      std::string name = (i % 2 ? "Sub/f" : "f") + std::to_string(i) + ".txt";
      EXPECT_EQ(Read("target/" + name), "content " + std::to_string(i)) << name;
    }
  }
}

TEST_P(ExtractOptionsTest, DataDescriptorsInTheirForms) {
  EntryOptions signed32, bare32, zip64;
  signed32.dataDescriptor = true;
  bare32.dataDescriptor = true;
  bare32.descriptorSignature = false;
  zip64.dataDescriptor = true;
  zip64.zip64 = true;
  ZipBuilder zip;
  zip.AddFile("a.txt", std::string(70000, 'a'), signed32)
      .AddFile("b.txt", "bbb", bare32)
      .AddFile("c.txt", "ccc", zip64);
  unzip::ExtractResult result = Extract(zip, Overwrite());
  EXPECT_TRUE(result.problems.empty()) << unzip::Describe(result.problems.front());
  EXPECT_EQ(result.filesWritten, 3u);
  EXPECT_EQ(Read("target/a.txt"), std::string(70000, 'a'));

  // A descriptor that disagrees with the central record fails its entry.
  testzip::ArchiveLayout layout;
  std::string bytes = ZipBuilder().AddFile("d.txt", "ddd", signed32).Build(&layout);
  uint64_t descriptor = layout.entries[0].data + layout.entries[0].compressedSize;
  testzip::PutU32(bytes, descriptor + data_descriptor::kCrc32, 1);
  fs::remove_all(target());
  unzip::ExtractResult bad = Extract(bytes, Overwrite());
  ASSERT_EQ(bad.problems.size(), 1u);
  EXPECT_EQ(bad.problems[0].kind, unzip::ProblemKind::HeaderMismatch);

  // Zeros in the local header stand for the values only with the descriptor flag; without it
  // they disagree with the central record, and the entry fails.
  const struct {
    const char* name;
    uint32_t field;
  } zeroed[] = {{"CRC-32", local_header::kCrc32},
                {"compressed size", local_header::kCompressedSize},
                {"size", local_header::kSize}};
  for (const auto& z : zeroed) {
    SCOPED_TRACE(z.name);
    testzip::ArchiveLayout plainLayout;
    std::string plain = ZipBuilder().AddFile("e.txt", "eee").Build(&plainLayout);
    testzip::PutU32(plain, plainLayout.entries[0].localHeader + z.field, 0);
    fs::remove_all(target());
    unzip::ExtractResult zero = Extract(plain, Overwrite());
    ASSERT_EQ(zero.problems.size(), 1u);
    EXPECT_EQ(zero.problems[0].kind, unzip::ProblemKind::HeaderMismatch);
    EXPECT_FALSE(fs::exists(target() / "e.txt"));
  }
}

// Links inside the target: an entry whose way below the target goes through one is refused
// like an unsafe name, and nothing reaches the folder behind the link, which holds a canary.
// The target itself may be a link.
struct LinkCase {
  const char* name;
  const char* link;   // below the target, to root/outside (a folder) or, with '*', to the canary
  const char* entry;  // the archive's entry; "ok.txt" follows it in every archive
  unzip::ExtractOptions options;
  bool refused;
};

// Wine shows a Unix link to a file as the file itself, so the Win32 seam cannot see it there
// (Windows shows it as a reparse point). Renaming over it replaces the link, and the canary
// stays as it was all the same.
// Names that differ in letter case only are one name on Windows.
#ifdef _WIN32
constexpr bool kFileLinkSeen = false;
constexpr bool kCaseFolded = true;
#else
constexpr bool kFileLinkSeen = true;
constexpr bool kCaseFolded = false;
#endif

const LinkCase kLinkCases[] = {
    {"folder of the entry is a link", "Data", "Data/new.txt", {true, true, false}, true},
    {"folder deeper down is a link", "A/B", "A/B/C/new.txt", {true, true, false}, true},
    {"folder entry is a link", "Data", "Data/", {true, true, false}, true},
    {"folder is a link, update mode", "Data", "Data/new.txt", {true, false, true}, true},
    {"folder is a link, existing files kept", "Data", "Data/new.txt", {true, false, false}, true},
    {"file name is a link to a file", "*canary.txt", "canary.txt", {true, true, false},
     kFileLinkSeen},
    {"file name is a link to a file, update mode", "*canary.txt", "canary.txt",
     {true, false, true}, kFileLinkSeen},
    {"file name is a link to a folder", "Data", "Data", {true, true, false}, true},
    {"link's name in other letter case", "data", "DATA/new.txt", {true, true, false}, kCaseFolded},
};

TEST_P(ExtractOptionsTest, LinksBelowTheTargetAreNeverEntered) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    // Links go before the folders holding them are removed.
    TearDown();
    SetUp();
    Write("outside/canary.txt", "canary");
    fs::create_directories(target());
    std::string link = c.link;
    bool toFile = link.front() == '*';
    if (toFile) link.erase(0, 1);
    fs::path at = target() / FromUtf8(link);
    fs::create_directories(at.parent_path());
    MakeLink(at, toFile ? root() / "outside" / "canary.txt" : root() / "outside");

    ZipBuilder zip;
    if (std::string(c.entry).back() == '/') {
      zip.AddDirectory(c.entry);
    } else {
      EntryOptions newer = WithUnixTime(kJuly2020 + 86400 * 365 * 10);
      zip.AddFile(c.entry, "archived", newer);
    }
    zip.AddFile("ok.txt", "ok");
    unzip::ExtractResult result = Extract(zip, c.options);

    std::set<std::string> outside;
    for (const auto& item : fs::directory_iterator(root() / "outside")) {
      outside.insert(Utf8(item.path().filename()));
    }
    EXPECT_EQ(outside, std::set<std::string>{"canary.txt"});
    EXPECT_EQ(Read("outside/canary.txt"), "canary");
    EXPECT_EQ(Read("target/ok.txt"), "ok");
    if (c.refused) {
      EXPECT_EQ(result.problems.size(), 1u);
      for (const unzip::Problem& p : result.problems) {
        EXPECT_EQ(p.kind, unzip::ProblemKind::UnsafeName) << unzip::Describe(p);
        EXPECT_EQ(p.name, c.entry);
      }
      EXPECT_EQ(result.filesWritten, 1u);
    } else {
      EXPECT_TRUE(result.problems.empty()) << unzip::Describe(result.problems.front());
    }
  }
}

TEST_P(ExtractOptionsTest, TargetThatIsALinkIsWrittenThrough) {
  fs::create_directories(root() / "chosen");
  MakeLink(target(), root() / "chosen");
  ZipBuilder zip;
  zip.AddFile("Bin/app.exe", "app").AddFile("top.txt", "top");
  unzip::ExtractResult result = Extract(zip, Overwrite());
  EXPECT_TRUE(result.problems.empty()) << unzip::Describe(result.problems.front());
  EXPECT_EQ(result.filesWritten, 2u);
  EXPECT_EQ(Read("chosen/Bin/app.exe"), "app");
  EXPECT_EQ(Read("chosen/top.txt"), "top");
}

// An archive of many entries that lean on each other: one name many times over (with times
// out of order, for update mode), names that differ in letter case, a file in the way of a
// folder and the other way round, names that may be short names, damaged and refused
// entries among them. Any thread count leaves what one thread leaves, on an empty target and
// over the files of an earlier extraction, in each mode.
std::string ManyEntries() {
  ZipBuilder zip;
  for (int i = 0; i < 600; ++i) {
    EntryOptions o = WithUnixTime(kJuly2020 + (i * 7919) % 1000);
    o.method = i % 3 == 0 ? testzip::Method::Stored : testzip::Method::Deflated;
    o.dataDescriptor = i % 5 == 0;
    std::string n = std::to_string(i);
    std::string content(static_cast<size_t>((i * 37) % 3000), static_cast<char>('a' + i % 26));
    content += n;
    switch (i % 12) {
      case 0: case 1: case 2: case 3: case 4:
        zip.AddFile("d" + std::to_string(i % 7) + "/f" + n + ".txt", content, o);
        break;
      case 5: zip.AddFile("dup/same" + std::to_string(i % 4) + ".txt", content, o); break;
      case 6: zip.AddFile((i % 24 == 6 ? "Case/Name" : "CASE/name") + std::to_string(i % 5), content, o); break;
      case 7: {
        EntryOptions utf8 = o;
        utf8.utf8 = true;
        zip.AddFile((i % 24 == 7 ? "\xC3\x9C" "ber" : "\xC3\xBC" "ber") + std::to_string(i % 3), content, utf8);
        break;
      }
      case 8:
        // A file, then a folder of that name, then the file again.
        if (i % 36 == 8) zip.AddFile("clash" + std::to_string(i % 5), content, o);
        else if (i % 36 == 20) zip.AddFile("clash" + std::to_string(i % 5) + "/in.txt", content, o);
        else zip.AddDirectory("clash" + std::to_string(i % 5) + "/");
        break;
      case 9: zip.AddFile(i % 24 == 9 ? "LONGNA~1.TXT" : "longname.txt", content, o); break;
      case 10: {
        EntryOptions bad = o;
        if (i % 36 == 10) bad.encrypted = true;
        else if (i % 36 == 22) bad.methodCode = 14;
        zip.AddFile(i % 36 == 34 ? "../up" + n : "bad/e" + n, content, bad);
        break;
      }
      case 11: zip.AddFile("flat" + n, content, o); break;
    }
  }
  testzip::ArchiveLayout layout;
  std::string bytes = zip.Build(&layout);
  for (size_t i = 1; i < layout.entries.size(); i += 50) {
    if (layout.entries[i].compressedSize > 4) bytes[layout.entries[i].data + 2] ^= 0x55;
  }
  return bytes;
}

class ThreadCountTest : public ExtractTest {};

TEST_F(ThreadCountTest, ManyEntriesGiveTheSameResultOnAnyCount) {
  const std::string archive = ManyEntries();
  struct {
    const char* name;
    bool existing;  // over the files of an earlier extraction
    unzip::ExtractOptions options;
  } modes[] = {
      {"empty target", false, Overwrite()},
      {"flat", false, {false, true, false}},
      {"over an earlier extraction", true, Overwrite()},
      {"update over an earlier extraction", true, Update()},
      {"keep existing files", true, {true, false, false}},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    std::string first;
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(threads);
      fs::remove_all(target());
      if (mode.existing) {
        threads_ = 1;
        Extract(archive, Overwrite());
        // Older than the archive's times, so that update mode writes again.
        for (const auto& item : fs::recursive_directory_iterator(target())) {
          if (item.is_regular_file()) SetModified(item.path(), UnixTicks(kJuly2020 + 500));
        }
      }
      threads_ = threads;
      unzip::ExtractResult result = Extract(archive, mode.options);
      std::string outcome = Outcome(result);
      if (threads == 1) first = outcome;
      EXPECT_EQ(outcome, first);
      if (mode.options.overwrite) {
        // Every file on disk comes from the archive here, so the count is all of them.
        uint32_t onDisk = 0;
        for (const auto& item : fs::recursive_directory_iterator(target())) onDisk += item.is_regular_file();
        EXPECT_EQ(result.filesWritten, onDisk);
      }
    }
  }
}

TEST_P(ExtractOptionsTest, ExistingFolderOfTheFilesNameIsAProblem) {
  fs::create_directories(target() / "name.txt");
  unzip::ExtractResult result = Extract(ZipBuilder().AddFile("name.txt", "x"), Overwrite());
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].kind, unzip::ProblemKind::WriteFailed);
  EXPECT_TRUE(fs::is_directory(target() / "name.txt"));
}

}  // namespace
