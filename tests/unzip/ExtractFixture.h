#pragma once
// A fresh folder per test, the platform's real file-system seam kept inside it, and small
// helpers to look at what an extraction left on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/unzip/ConfinedFileSystem.h"
#include "testsupport/ZipBuilder.h"
#include "unzip/Extract.h"
#include "unzip/FileSystem.h"

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path);
fs::path FromUtf8(const std::string& text);
// Sets a file's modification time (100-ns ticks since 1601, UTC).
void SetModified(const fs::path& path, unzip::Ticks ticks);
unzip::Ticks Modified(const fs::path& path);
// Seconds since 1970 as ticks.
unzip::Ticks UnixTicks(int64_t seconds);

class ExtractTest : public ::testing::Test {
 protected:
  ExtractTest();
  void SetUp() override;
  void TearDown() override;

  // Writes the archive into the test folder and extracts it into target() on threads().
  unzip::ExtractResult Extract(const std::string& archiveBytes, unzip::ExtractOptions options);
  unzip::ExtractResult Extract(const testzip::ZipBuilder& builder, unzip::ExtractOptions options) {
    return Extract(builder.Build(), options);
  }
  static unzip::ExtractOptions Overwrite() { return {true, true, false}; }
  static unzip::ExtractOptions Update() { return {true, false, true}; }

  // Every file and folder below the test folder (archive excluded), relative, with '/'.
  std::set<std::string> Tree() const;
  std::string Read(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& content) const;

  // The platform's seam, refusing what would reach outside root(); the test fails at its end
  // when the engine asked for anything of the kind.
  unzip::FileSystem& Disk() { return disk_; }
  // Archives outside root() that the test reads on purpose, from a folder it names.
  void ReadArchivesFrom(const fs::path& folder) { disk_.ReadArchivesFrom(folder); }

  const fs::path& root() const { return root_; }
  fs::path target() const { return root_ / "target"; }
  unsigned threads() const { return threads_; }

  // What an extraction gave, for comparing two of them: every file and folder below the
  // target with its content and modification time, the counts, the problems in order.
  std::string Outcome(const unzip::ExtractResult& result) const;

  // Makes a symbolic link at `link` that leads to `to`, a folder or file below root(). Under
  // Wine, whose CreateSymbolicLinkW makes nothing, it is a Unix symbolic link, which Wine
  // shows as a reparse point when it leads to a folder and as that file when it leads to a
  // file. The links are removed at TearDown, before the folder that holds them.
  void MakeLink(const fs::path& link, const fs::path& to);
  // Removes the links made so far, never what they lead to (as TearDown does).
  void RemoveLinks();
  // Renames or removes as a process outside the engine's system would: under Wine through the
  // Linux calls, which Wine's share modes and its held handles do not stop (as on another
  // machine sharing the folder, or a racer on the host), natively through the usual calls.
  void RenameBehindTheEngine(const fs::path& from, const fs::path& to);
  void RemoveBehindTheEngine(const fs::path& path);
  // The id of a process that has ended, and of one that runs until the test ends.
  uint64_t EndedProcessId();
  uint64_t RunningProcessId();

 protected:
  unsigned threads_ = 1;

 private:
  fs::path root_;
  ConfinedFileSystem disk_;
  std::vector<fs::path> links_;
  std::vector<uint64_t> running_;
};

// The same tests on one thread and on several: every expectation holds whatever the count.
class ThreadedExtractTest : public ExtractTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    threads_ = GetParam();
  }
};
#define UNZIP_INSTANTIATE_THREADED(suite)                                              \
  INSTANTIATE_TEST_SUITE_P(Threads, suite, ::testing::Values(1u, 2u, 8u),              \
                           [](const ::testing::TestParamInfo<unsigned>& info) {        \
                             return std::to_string(info.param) + "Threads";            \
                           })
