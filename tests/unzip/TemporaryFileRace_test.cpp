// Another machine's sweep of leftovers meeting a temporary file between its creation and its
// owner's lock: on a folder that several machines share, each machine's share modes are its own,
// so that sweep can open the new file, and only the owner's lock would have told it. The owner
// must give such a file up and write its entry all the same.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "tests/unzip/ExtractFixture.h"
#include "unzip/Extract.h"
#include "unzip/NativeFileSystem.h"

namespace {

using testzip::ZipBuilder;

enum class Sweep {
  Removed,  // the sweep has been: the file has no name any more when its owner locks it
  Locking,  // the sweep holds the file's lock when its owner tries, and removes the file later
};

// The platform's seam with that sweep coming at the first few temporary files it makes.
class SweptFileSystem : public unzip::NativeFileSystem {
 public:
  SweptFileSystem(Sweep sweep, int times, std::function<void(const fs::path&)> remove)
      : sweep_(sweep), times_(times), remove_(std::move(remove)) {}
  ~SweptFileSystem() override { FinishSweeps(); }
  int swept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return swept_;
  }

  // The sweep that holds a lock removes its files once the engine has written one.
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string* error) override;
  void FinishSweeps();

 protected:
  void TemporaryFileMade(unzip::Folder& folder, const std::string& temporary) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (swept_ == times_) return;
    ++swept_;
    fs::path file = FromUtf8(folder.path()) / FromUtf8(temporary);
    if (sweep_ == Sweep::Removed) {
      remove_(file);
      return;
    }
    // Wine shows this handle's lock to the owner's handle as another machine's lock shows, and
    // lets it be opened beside the owner's handle that shares nothing, as that machine's
    // wineserver does: it reads no data.
    HANDLE held = ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << Utf8(file);
    EXPECT_TRUE(::LockFile(held, 0, 0, 1, 0)) << Utf8(file);
    locked_.push_back({held, file});
  }

 private:
  Sweep sweep_;
  int times_;
  std::function<void(const fs::path&)> remove_;
  std::mutex mutex_;
  int swept_ = 0;
  struct Locked {
    HANDLE handle;
    fs::path file;
  };
  std::vector<Locked> locked_;
};

class CommitAfterSweeps : public unzip::OutputFile {
 public:
  CommitAfterSweeps(std::unique_ptr<unzip::OutputFile> real, SweptFileSystem& fs)
      : real_(std::move(real)), fs_(fs) {}
  bool Write(const void* data, size_t size, std::string* error) override {
    return real_->Write(data, size, error);
  }
  unzip::CommitStatus Commit(unzip::Ticks modified, unzip::Committed* done,
                             std::string* error) override {
    fs_.FinishSweeps();
    return real_->Commit(modified, done, error);
  }

 private:
  std::unique_ptr<unzip::OutputFile> real_;
  SweptFileSystem& fs_;
};

std::unique_ptr<unzip::OutputFile> SweptFileSystem::CreateOutput(unzip::Folder& folder,
                                                                 const std::string& name,
                                                                 std::string* error) {
  std::unique_ptr<unzip::OutputFile> real = NativeFileSystem::CreateOutput(folder, name, error);
  if (!real) return nullptr;
  return std::make_unique<CommitAfterSweeps>(std::move(real), *this);
}

void SweptFileSystem::FinishSweeps() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sweep found no owner: it removes the file, which the owner may have given up already.
  for (const Locked& locked : locked_) {
    if (fs::exists(locked.file)) remove_(locked.file);
    ::CloseHandle(locked.handle);
  }
  locked_.clear();
}

class TemporaryFileRaceTest : public ExtractTest {};

TEST_F(TemporaryFileRaceTest, AFileSweptBeforeItsLockIsGivenUpAndTheEntryWritten) {
  struct Case {
    const char* name;
    Sweep sweep;
  };
  const Case cases[] = {
      {"removed before the lock", Sweep::Removed},
      {"locked by the sweep first", Sweep::Locking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    ZipBuilder zip;
    for (int i = 0; i < 6; ++i) {
      zip.AddFile((i % 2 ? "A/f" : "B/f") + std::to_string(i) + ".txt", "file " + std::to_string(i));
    }
    testzip::WriteBytes(root() / "archive.zip", zip.Build());
    SweptFileSystem swept(c.sweep, 3, [this](const fs::path& file) { RemoveBehindTheEngine(file); });
    ConfinedFileSystem disk(swept);
    disk.ConfineTo(root());

    unzip::ExtractResult result = unzip::ExtractArchive(Utf8(root() / "archive.zip"),
                                                        Utf8(target()), Overwrite(), disk, 1);
    EXPECT_EQ(swept.swept(), 3);
    EXPECT_TRUE(disk.TakeRefused().empty());
    for (const unzip::Problem& p : result.problems) ADD_FAILURE() << unzip::Describe(p);
    EXPECT_EQ(result.filesWritten, 6u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Read(std::string("target/") + (i % 2 ? "A/f" : "B/f") + std::to_string(i) + ".txt"),
                "file " + std::to_string(i));
    }
    swept.FinishSweeps();
    EXPECT_EQ(Tree(), (std::set<std::string>{"target/", "target/A/", "target/A/f1.txt",
                                             "target/A/f3.txt", "target/A/f5.txt", "target/B/",
                                             "target/B/f0.txt", "target/B/f2.txt",
                                             "target/B/f4.txt"}));
  }
}

}  // namespace
