// The shared corpus of other readers' test archives: each must be read without a crash,
// with the outcome its README asks of a strict reader (refused, or so many files written and
// so many entries reported), and nothing may land outside the target folder.

#include "tests/unzip/ExtractFixture.h"

namespace {

// Extracts archives from a folder on disk into the test's target and compares the results with
// fixed expectations. The kCorpus table is walked twice: against its expected counts and reasons,
// and again to compare thread counts with one another, where the expected numbers play no part.
// Two further tests take a few named archives to look at decoded names and at update mode. The
// target is shared by the passes of a loop, so a pass clears it, or rewrites the file in it,
// before extracting. As a marker, -1 cannot be mistaken for a count of files.
constexpr int kRefused = -1;
using Why = unzip::ArchiveError;

// Names that differ only in letter case are two files on POSIX and one on Windows.
constexpr int OnDisk([[maybe_unused]] int posix, [[maybe_unused]] int windows) {
#ifdef _WIN32
  // The count is of files left on disk, not of entries extracted: for OnDisk(2, 1), ПРИВЕТ and
  // привет end as one file here, so 1 is expected and no problem is reported for the other entry.
  return windows;
#else
  // Either build reads one parameter and ignores the other, which is why both are marked
  // maybe_unused.
  return posix;
#endif
}

// An aggregate, so that a table row can be a plain brace list. The order of the fields is the
// order of the values in the rows; a new field belongs at the end, with a default, or the existing
// rows change meaning.
struct CorpusCase {
  const char* file;
  // Compared with filesWritten. One name stored twice counts once, as the row for
  // filename_duplicate.zip shows with 1 written and 0 problems.
  int written;       // kRefused: the archive is refused as a whole
  // Independent of the written count: broken.zip expects 2 files and 4 problems from the same run.
  // A row with 0 and 0 is an archive that opens and yields neither, which is not the same as a
  // refused one.
  int problems = 0;  // entries reported as not written
  // Read only for rows marked kRefused. The other rows must end with ArchiveError::None, whatever
  // stands here.
  unzip::ArchiveError why = unzip::ArchiveError::None;  // the reason it is refused
};

// An archive refused as a whole for this reason; any other (a file that cannot be opened,
// say) fails the row.
CorpusCase Refused(const char* file, unzip::ArchiveError why) { return {file, kRefused, 0, why}; }

// Where this differs from the README's "correct reader" column it is on purpose:
// - test-cp437*.zip: names holding bytes below 0x20 (CP437 draws them as symbols) or
//   characters Windows cannot store are refused as unsafe names;
// - incons-local-filename*.zip, incons-ef-local-*utf8name*.zip, incons-central-date.zip:
//   the local name and date are not compared; the central name is the entry's name;
// - incons-archive-comment-shorter.zip: bytes after the comment are tolerated, as in
//   junk-at-end.zip;
// - test-baddirsz.zip and incons-eocd64-gap.zip are refused (allowed there).
const CorpusCase kCorpus[] = {
    {"go/crc32-not-streamed.zip", 2, 0},
    {"go/dd.zip", 1, 0},
    {"go/dupdir.zip", 1, 2},
    {"go/go-no-datadesc-sig.zip", 2, 0},
    {"go/go-with-datadesc-sig.zip", 2, 0},
    {"go/readme.zip", 1, 0},
    {"go/subdir.zip", 1, 0},
    {"go/symlink.zip", 0, 1},
    Refused("go/test-baddirsz.zip", Why::BadDirectory),
    {"go/test-prefix.zip", 2, 0},
    {"go/test-trailing-junk.zip", 2, 0},
    {"go/test.zip", 2, 0},
    {"go/time-22738.zip", 1, 0},
    {"go/time-7zip.zip", 1, 0},
    {"go/time-go.zip", 1, 0},
    {"go/time-infozip.zip", 1, 0},
    {"go/time-osx.zip", 1, 0},
    {"go/time-win7.zip", 1, 0},
    {"go/time-winrar.zip", 1, 0},
    {"go/time-winzip.zip", 1, 0},
    {"go/unix.zip", 3, 0},
    {"go/utf8-7zip.zip", 1, 0},
    {"go/utf8-infozip.zip", 1, 0},
    {"go/utf8-osx.zip", 1, 0},
    {"go/utf8-winrar.zip", 1, 0},
    {"go/utf8-winzip.zip", 1, 0},
    {"go/winxp.zip", 3, 0},
    {"go/zip64-2.zip", 1, 0},
    {"go/zip64.zip", 1, 0},
    {"libarchive/bsdunzip_test_f_new.zip", 1, 0},
    {"libarchive/bsdunzip_test_f_old.zip", 1, 0},
    {"libarchive/bsdunzip_test_symlink_1.zip", 1, 3},
    {"libarchive/bsdunzip_test_symlink_2.zip", 2, 0},
    {"libarchive/bsdunzip_test_symlink_dotdot.zip", 1, 2},
    {"libarchive/zip.zip", 1, 1},
    {"libarchive/zip_7075_utf8_paths.zip", 4, 0},
    {"libarchive/zip_7z_deflate.zip", 1, 2},
    {"libarchive/zip_7z_lzma.zip", 0, 2},
    Refused("libarchive/zip_bz2_hang.zip", Why::NoEndRecord),
    {"libarchive/zip_comment_stored_1.zip", 2, 0},
    {"libarchive/zip_encryption_data.zip", 0, 2},
    Refused("libarchive/zip_extra_padding.zip", Why::NoEndRecord),
    {"libarchive/zip_filename_cp866.zip", 2, 0},
    {"libarchive/zip_filename_cp932.zip", 2, 0},
    {"libarchive/zip_filename_koi8r.zip", 2, 0},
    {"libarchive/zip_filename_utf8_jp.zip", 2, 0},
    {"libarchive/zip_filename_utf8_ru.zip", OnDisk(2, 1), 0},  // ПРИВЕТ, привет
    {"libarchive/zip_high_compression.zip", 1, 0},
    {"libarchive/zip_length_at_end.zip", 1, 0},
    {"libarchive/zip_mac_metadata.zip", 2, 0},
    Refused("libarchive/zip_malformed1.zip", Why::NoEndRecord),
    {"libarchive/zip_msdos.zip", 2, 0},
    {"libarchive/zip_nested.zip", 2, 0},
    {"libarchive/zip_nofiletype.zip", 1, 0},
    {"libarchive/zip_padded1.zip", 2, 0},
    {"libarchive/zip_pkware_unix.zip", 1, 0},
    {"libarchive/zip_sfx.zip", 2, 0},
    {"libarchive/zip_size_exceeds_declared_deflate.zip", 1, 1},
    {"libarchive/zip_size_exceeds_declared_stored.zip", 1, 1},
    {"libarchive/zip_symlink.zip", 1, 1},
    {"libarchive/zip_traditional_encryption_data.zip", 0, 2},
    {"libarchive/zip_uncompressed_size_off_by_4gib.zip", 0, 1},
    {"libarchive/zip_ux.zip", 1, 0},
    {"libarchive/zip_winzip_aes128.zip", 0, 1},
    {"libarchive/zip_with_invalid_traditional_eocd.zip", 2, 0},
    {"libarchive/zip_zip64a.zip", 1, 0},
    {"libarchive/zip_zip64b.zip", 1, 0},
    {"libzip/bigzero-zip.zip", 1, 0},
    Refused("libzip/bogus.zip", Why::NoEndRecord),
    {"libzip/broken.zip", 2, 4},
    {"libzip/cm-default.zip", 4, 0},
    {"libzip/encrypt-aes128.zip", 1, 1},
    {"libzip/encrypt-pkware-noentropy.zip", 1, 1},
    {"libzip/extra_field_align_1-ef_ff.zip", 1, 0},
    {"libzip/filename_duplicate.zip", 1, 0},  // one name twice: one file on disk
    {"libzip/filename_duplicate_empty.zip", 0, 2},
    {"libzip/filename_empty.zip", 0, 1},
    Refused("libzip/incons-archive-comment-longer.zip", Why::NoEndRecord),
    {"libzip/incons-archive-comment-shorter.zip", 1, 0},
    Refused("libzip/incons-cdoffset.zip", Why::DirectoryOutsideFile),
    Refused("libzip/incons-cdsize-large.zip", Why::DirectoryOutsideFile),
    Refused("libzip/incons-cdsize-small.zip", Why::BadDirectory),
    {"libzip/incons-central-compression-method.zip", 0, 1},
    Refused("libzip/incons-central-compsize-larger-toolarge.zip", Why::OverlappingEntries),
    {"libzip/incons-central-compsize-larger.zip", 0, 1},
    {"libzip/incons-central-compsize-smaller.zip", 0, 1},
    {"libzip/incons-central-crc.zip", 0, 1},
    {"libzip/incons-central-date.zip", 1, 0},
    Refused("libzip/incons-central-file-comment-longer.zip", Why::BadDirectory),
    Refused("libzip/incons-central-file-comment-shorter.zip", Why::BadDirectory),
    {"libzip/incons-central-file-comment-utf8-ascii.zip", 1, 0},
    Refused("libzip/incons-central-magic-bad.zip", Why::DirectoryOutsideFile),
    Refused("libzip/incons-central-magic-bad2.zip", Why::DirectoryOutsideFile),
    {"libzip/incons-central-size-larger.zip", 0, 1},
    {"libzip/incons-data.zip", 0, 1},
    {"libzip/incons-ef-central-size-wrong.zip", 0, 1},
    {"libzip/incons-ef-local-dupe-utf8comment.zip", 1, 0},
    {"libzip/incons-ef-local-dupe-utf8name.zip", 1, 0},
    {"libzip/incons-ef-local-dupe-zip64-v1.zip", 0, 1},
    {"libzip/incons-ef-local-dupe-zip64-v2.zip", 1, 0},
    {"libzip/incons-ef-local-id-size.zip", 0, 1},
    {"libzip/incons-ef-local-id.zip", 1, 0},
    {"libzip/incons-ef-local-size.zip", 0, 1},
    {"libzip/incons-ef-local-utf8name-ascii.zip", 1, 0},
    Refused("libzip/incons-eocd-magic-bad.zip", Why::NoEndRecord),
    {"libzip/incons-eocd64-gap.zip", 1, 0},
    Refused("libzip/incons-eocd64.zip", Why::BadZip64Record),
    Refused("libzip/incons-file-count-high.zip", Why::TooManyEntries),
    Refused("libzip/incons-file-count-low.zip", Why::BadDirectory),
    Refused("libzip/incons-file-count-overflow.zip", Why::BadZip64Record),
    {"libzip/incons-filename-nul-byte.zip", 0, 1},
    {"libzip/incons-gap-before-cd.zip", 1, 0},
    {"libzip/incons-gap-before-eocd.zip", 1, 0},
    {"libzip/incons-gap-before-local.zip", 2, 0},
    {"libzip/incons-local-compression-method.zip", 0, 1},
    {"libzip/incons-local-compsize-larger.zip", 0, 1},
    {"libzip/incons-local-compsize-smaller.zip", 0, 1},
    {"libzip/incons-local-crc.zip", 0, 1},
    {"libzip/incons-local-filename-long.zip", 0, 1},
    {"libzip/incons-local-filename-missing.zip", 1, 0},
    {"libzip/incons-local-filename-short.zip", 0, 1},
    {"libzip/incons-local-filename.zip", 1, 0},
    {"libzip/incons-local-magic-bad.zip", 0, 1},
    {"libzip/incons-local-size-larger.zip", 0, 1},
    {"libzip/incons-stored-size.zip", 0, 1},
    {"libzip/incons-streamed-2.zip", 0, 1},
    {"libzip/incons-streamed.zip", 0, 1},
    {"libzip/incons-trailing-garbage.zip", 1, 0},
    Refused("libzip/incons-zip64-checkcons-overflow.zip", Why::OverlappingEntries),
    {"libzip/junk-at-end.zip", 2, 0},
    {"libzip/junk-at-start.zip", 2, 0},
    {"libzip/lzma-no-eos.zip", 0, 1},
    {"libzip/mtime-dstpoint-deflated.zip", 1, 0},
    {"libzip/mtime-dstpoint.zip", 1, 0},
    Refused("libzip/multidisk.zip", Why::MultiDisk),
    {"libzip/stored-no-eos.zip", 1, 0},
    {"libzip/streamed-zip64.zip", 1, 0},
    {"libzip/streamed.zip", 1, 0},
    {"libzip/test-cp437-comment-utf-8.zip", OnDisk(11, 10), 5},  // ABCD..., abcd...
    {"libzip/test-cp437-fc-utf-8-filename.zip", 1, 0},
    {"libzip/test-cp437-fc.zip", 1, 0},
    {"libzip/test-cp437.zip", OnDisk(11, 10), 5},  // ABCD..., abcd...
    {"libzip/test-utf8-unmarked.zip", 1, 0},
    {"libzip/test-utf8.zip", 1, 0},
    {"libzip/testbzip2.zip", 0, 1},
    {"libzip/testbzip2broken.zip", 0, 1},
    {"libzip/testcomment.zip", 4, 0},
    {"libzip/testdir.zip", 0, 0},
    {"libzip/testempty.zip", 0, 0},
    {"libzip/testextrabytes.zip", 1, 0},
    {"libzip/testfile-UTF8.zip", 1, 0},
    {"libzip/testfile-cp437.zip", 1, 0},
    {"libzip/testfile-long-comment.zip", 1, 0},
    {"libzip/testfile-lzma.zip", 0, 1},
    Refused("libzip/testfile-truncated.zip", Why::NoEndRecord),
    {"libzip/testfile-xz.zip", 0, 1},
    {"libzip/testfile-zstd.zip", 0, 1},
    {"libzip/utf-8-standardization-input.zip", 1, 0},
    {"libzip/zip64-3mf.zip", 1, 0},
    {"libzip/zip64-in-archive-comment.zip", 1, 0},
    {"libzip/zip64.zip", 1, 0},
    {"python/exe_with_z64.zip", 1, 0},
    {"python/exe_with_zip.zip", 1, 0},
    {"python/zip_cp437_header.zip", 2, 0},
    {"python/zipdir.zip", 1, 0},
    {"python/zipdir_backslash.zip", 1, 0},
    {"zip-rs/aes_archive.zip", 0, 4},
    {"zip-rs/chinese.zip", 1, 0},
    {"zip-rs/comment_garbage.zip", 0, 0},
    {"zip-rs/data_descriptor.zip", 1, 0},
    Refused("zip-rs/deflate64_issue_25.zip", Why::NoEndRecord),
    {"zip-rs/extended_timestamp.zip", 2, 0},
    {"zip-rs/extended_timestamp_bad.zip", 1, 1},
    {"zip-rs/files_and_dirs.zip", 1, 0},
    {"zip-rs/ignore_encryption_flag.zip", 0, 1},
    {"zip-rs/implode.zip", 0, 1},
    Refused("zip-rs/invalid_cde_number_of_files_allocation_greater_offset.zip", Why::BadDirectory),
    {"zip-rs/invalid_cde_number_of_files_allocation_smaller_offset.zip", 0, 0},
    Refused("zip-rs/invalid_offset.zip", Why::DirectoryOutsideFile),
    Refused("zip-rs/invalid_offset2.zip", Why::MultiDisk),
    {"zip-rs/linux-7z.zip", 1, 0},
    {"zip-rs/misaligned_comment.zip", 0, 0},
    {"zip-rs/non_utf8.zip", 2, 0},
    {"zip-rs/ntfs.zip", 2, 0},
    {"zip-rs/ppmd.zip", 0, 1},
    Refused("zip-rs/raw_deflate64_index_out_of_bounds.zip", Why::OverlappingEntries),
    {"zip-rs/reduce.zip", 0, 1},
    {"zip-rs/shrink.zip", 0, 1},
    {"zip-rs/symlink.zip", 0, 1},
    {"zip-rs/windows-7zip.zip", 1, 0},
    {"zip-rs/xz.zip", 0, 1},
    {"zip-rs/zip64_demo.zip", 1, 0},
    {"zip-rs/zip64_magic_in_filename_1.zip", 0, 1},
    {"zip-rs/zip64_magic_in_filename_4.zip", 0, 2},
    {"zip-rs/zip64_magic_in_filename_5.zip", 0, 6},
    Refused("libarchive/zip_lzma_alone_leak.zipx", Why::NoEndRecord),
    Refused("libarchive/zip_ppmd8_crash_1.zipx", Why::NoEndRecord),
    Refused("libarchive/zip_zipx_lzma_oom.zipx", Why::NoEndRecord),
    {"libarchive/zip_zstd.zipx", 0, 1},
    {"libarchive/zip_jar.jar", 0, 0},
    Refused("go/readme.notzip", Why::NoEndRecord),
};

// UNZIP_CORPUS_DIR is fixed when the tests are built, so moving the corpus means building again.
// The names in the tables are relative to it and use "/", which std::filesystem accepts on Windows
// too.
fs::path Corpus() { return FromUtf8(UNZIP_CORPUS_DIR); }

// The corpus lies beside the project, not in it: a checkout without it builds and passes its
// own tests, and says that these were skipped. Its archives are read from where it lies, outside
// the test's folder; only the targets are the test's.
void SkipWithoutCorpus() {
  // GTEST_SKIP returns from the function it stands in, which therefore has to return void. It does
  // not leave the caller, so whatever follows the call in a SetUp would still run.
  if (!fs::exists(Corpus())) GTEST_SKIP() << "no corpus at " << UNZIP_CORPUS_DIR;
}

// For tests that run once per thread count; the count of the current run comes from threads().
class CorpusTest : public ThreadedExtractTest {
 protected:
  void SetUp() override {
    ThreadedExtractTest::SetUp();
    // Has to come before the first extraction, because the archives lie outside the folder the
    // test works in. Naming a folder this way is for opening archives, not for writing there.
    ReadArchivesFrom(Corpus());
    // Kept last, as a skip here ends the helper and not this method. Once SetUp has recorded the
    // skip, GoogleTest leaves the test body out.
    SkipWithoutCorpus();
  }
};
// Not parameterised by thread count, unlike CorpusTest: its test needs the results of several
// counts side by side, and separate parameterised runs could not see each other's results.
class CorpusSameResultTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    ReadArchivesFrom(Corpus());
    SkipWithoutCorpus();
  }
};
// TEST_P bodies run only for an instantiated suite, so without this line the CorpusTest checks
// would not be carried out. CorpusSameResultTest uses TEST_F and needs no such line.
UNZIP_INSTANTIATE_THREADED(CorpusTest);

// One test walks the whole table instead of one test per archive, so the trace with the file name
// is what tells a failing row from the others.
TEST_P(CorpusTest, EveryFileHasItsExpectedOutcome) {
  for (const CorpusCase& c : kCorpus) {
    SCOPED_TRACE(c.file);
    // Without this, files of the previous row would still be in Tree(), and the check that a
    // refused archive leaves no target would fail because of an earlier row. Extraction has to
    // create the target itself.
    fs::remove_all(target());
    unzip::ExtractResult result = unzip::ExtractArchive(
        Utf8(Corpus() / c.file), Utf8(target()), Overwrite(), Disk(), threads());
    // Gathered for the failure messages alone: the detail text, then one indented line per
    // reported problem. No check depends on its wording.
    std::string report = result.detail;
    for (const unzip::Problem& p : result.problems) report += "\n  " + unzip::Describe(p);
    if (c.written == kRefused) {
      // The exact reason is compared, so an archive refused at a different stage fails the row
      // even though nothing was written.
      EXPECT_EQ(result.error, c.why) << unzip::Describe(result.error) << ": " << report;
      // The target was removed above, so its absence shows that the archive was refused before any
      // folder was made for it.
      EXPECT_FALSE(fs::exists(target()));
      // The checks below are for accepted archives. With kRefused, the cast of -1 to uint32_t
      // would ask for 4294967295 written files.
      continue;
    }
    // Being an ASSERT, this leaves the test at the first archive that is unexpectedly refused, and
    // later rows are not tried in that run. A mismatch in the EXPECT checks lets the loop go on.
    ASSERT_EQ(result.error, unzip::ArchiveError::None) << report;
    EXPECT_EQ(result.filesWritten, static_cast<uint32_t>(c.written)) << report;
    EXPECT_EQ(result.problems.size(), static_cast<size_t>(c.problems)) << report;
    // Tree() gives paths below the test's root, with a "/" after a folder, so the target itself
    // appears as "target/" and passes. The slash in the prefix matters: a sibling such as
    // "target-made/" would be caught, as would a file placed directly in the root.
    for (const std::string& path : Tree()) EXPECT_TRUE(path.starts_with("target/")) << path;
  }
}

TEST_P(CorpusTest, NamesDecodeToTheirLetters) {
  // The expected names are UTF-8 text and are held in a set, since a directory listing comes in no
  // fixed order.
  struct {
    const char* file;
    std::set<std::string> names;
  } cases[] = {
      {"libzip/utf-8-standardization-input.zip", {"ibm437-üéâäàåçêëè.txt"}},
      {"libzip/test-utf8.zip", {"ÄÖÜäöüßćçĉéèêëē"}},
      {"libarchive/zip_7075_utf8_paths.zip",
       {"File 1.txt", "File 2 - ö.txt", "File 3 - ä.txt", "File 4 - å.txt"}},
      {"zip-rs/linux-7z.zip", {"你好.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(target());
    // The result is not looked at. If the archive were refused there would be no target, and the
    // directory_iterator below would throw, which GoogleTest reports as a failure.
    unzip::ExtractArchive(Utf8(Corpus() / c.file), Utf8(target()), Overwrite(), Disk(), threads());
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(target())) {
      // u8string() gives UTF-8 whatever the platform's own path encoding is; string() could lose
      // letters on Windows. Its char8_t elements are then copied one by one into a std::string, as
      // the two string types do not convert to each other.
      std::u8string name = item.path().filename().u8string();
      names.emplace(name.begin(), name.end());
    }
    // The sets must be equal, so an extra file or a second spelling of a name fails as well as a
    // missing one.
    EXPECT_EQ(names, c.names);
  }
}

// Whatever the thread count, an archive gives the same files, contents, times, counts and
// problems in the same order.
TEST_F(CorpusSameResultTest, OneTwoAndEightThreadsAgree) {
  // Refused archives are compared too: their error has to be the same on any of the three thread
  // counts.
  for (const CorpusCase& c : kCorpus) {
    SCOPED_TRACE(c.file);
    std::string first;
    // 1 has to stay first. Its outcome becomes the reference for the other two; with another count
    // in front, that pass would be compared with an empty string.
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(threads);
      // Gives the three runs the same start. Files left by the run before would otherwise be met
      // as existing ones.
      fs::remove_all(target());
      unzip::ExtractResult result = unzip::ExtractArchive(
          Utf8(Corpus() / c.file), Utf8(target()), Overwrite(), Disk(), threads);
      // Taken in the same pass as the extraction, before the next pass removes the target.
      std::string outcome = Outcome(result);
      if (threads == 1) first = outcome;
      // On the first pass this compares the reference with itself, so the real comparisons are 2
      // against 1 and 8 against 1.
      EXPECT_EQ(outcome, first);
    }
  }
}

// The freshen pair: both entries are test.txt, 36 s apart (extended timestamps); a file
// dated between them is replaced by the newer entry only.
TEST_P(CorpusTest, UpdateModeAgainstTheFreshenPair) {
  // UnixTicks turns the Unix seconds into the unit that SetModified takes.
  const unzip::Ticks between = UnixTicks(1782156470);  // 2026-06-22 19:27:50 UTC
  for (auto [file, replaced] : {std::pair{"libarchive/bsdunzip_test_f_old.zip", false},
                                std::pair{"libarchive/bsdunzip_test_f_new.zip", true}}) {
    SCOPED_TRACE(file);
    // Puts the old text back for each pass, so what the second archive does is not judged on a
    // file the first one touched.
    Write("target/test.txt", "mine");
    // Has to follow the write, which sets the file's time to the present. With the two lines
    // swapped, the file would not carry the time between the two entries.
    SetModified(target() / "test.txt", between);
    unzip::ExtractResult result =
        unzip::ExtractArchive(Utf8(Corpus() / file), Utf8(target()), Update(), Disk(), threads());
    // For the old archive the file on disk is newer than the entry and nothing is written; for the
    // new one the entry is newer and the count is 1.
    EXPECT_EQ(result.filesWritten, replaced ? 1u : 0u);
    // Checks the content as well as the count. It asks only whether "mine" is gone, not what the
    // archive put in its place.
    EXPECT_EQ(Read("target/test.txt") != "mine", replaced);
  }
}

}  // namespace
