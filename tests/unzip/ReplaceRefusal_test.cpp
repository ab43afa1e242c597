// What stands in an entry's place and refuses to be replaced: a file that is only busy (another
// extraction has it open for a moment) is tried again for a while, but a read-only file or a
// folder refuses for good, and waiting for it would only delay the same failure, for every such
// entry (a reinstall over hundreds of read-only files copied from a CD).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/unzip/ExtractFixture.h"
#include "winlib/Owner.h"

namespace {

using testzip::ZipBuilder;

enum class InTheWay { ReadOnlyFile, Folder, BusyFile };

class ReplaceRefusalTest : public ExtractTest {};

TEST_F(ReplaceRefusalTest, WhatRefusesForGoodFailsAtOnceABusyFileIsWaitedFor) {
  using Seconds = std::chrono::duration<double>;
  // The seam tries a busy file again for 2 s. Wine replaces a read-only file, which Windows
  // refuses to do; held open, it refuses under Wine too, and the seam must still not wait for
  // it, since on Windows its mark alone refuses.
  const struct {
    const char* name;
    InTheWay inTheWay;
    int entries;
    Seconds atLeast, under;
  } cases[] = {
      {"read-only files", InTheWay::ReadOnlyFile, 20, Seconds(0), Seconds(1)},
      {"folders", InTheWay::Folder, 20, Seconds(0), Seconds(1)},
      {"a plain file held open", InTheWay::BusyFile, 1, Seconds(1.5), Seconds(60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    ZipBuilder zip;
    std::vector<winlib::FileHandle> held;
    for (int i = 0; i < c.entries; ++i) {
      std::string name = "f" + std::to_string(i) + ".txt";
      zip.AddFile(name, "archived");
      fs::path existing = target() / name;
      if (c.inTheWay == InTheWay::Folder) {
        fs::create_directories(existing);
        continue;
      }
      Write("target/" + name, "on disk");
      if (c.inTheWay == InTheWay::ReadOnlyFile) {
        ASSERT_TRUE(::SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_READONLY));
      }
      held.emplace_back(::CreateFileW(existing.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held.back()) << name;
    }
    std::string archive = zip.Build();

    auto start = std::chrono::steady_clock::now();
    unzip::ExtractResult result = Extract(archive, Overwrite());
    Seconds took = std::chrono::steady_clock::now() - start;
    held.clear();

    EXPECT_GE(took.count(), c.atLeast.count());
    EXPECT_LT(took.count(), c.under.count());
    EXPECT_EQ(result.problems.size(), static_cast<size_t>(c.entries));
    for (const unzip::Problem& p : result.problems) {
      EXPECT_EQ(p.kind, unzip::ProblemKind::WriteFailed) << unzip::Describe(p);
    }
    for (int i = 0; i < c.entries; ++i) {
      fs::path existing = target() / ("f" + std::to_string(i) + ".txt");
      if (c.inTheWay == InTheWay::Folder) {
        EXPECT_TRUE(fs::is_directory(existing));
      } else {
        EXPECT_EQ(testzip::ReadBytes(existing), "on disk");
        ::SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_NORMAL);
      }
    }
  }
}

}  // namespace
