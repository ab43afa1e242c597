// Entries that may reach one name on disk keep their directory order on several threads.
// Whether they do cannot be seen from timing alone: two entries run side by side usually
// finish in directory order anyway. So each case is two entries, and the file system holds
// the first entry at its first folder until another entry has finished or the other thread
// waits with nothing ready to take. Kept in order, the second entry cannot start before the
// first has ended, the other thread waits, and the outcome is one thread's; run side by side,
// the second entry is done before the first writes anything, and the outcome differs.

#include <condition_variable>
#include <map>
#include <mutex>

#include "tests/unzip/ExtractFixture.h"
#include "unzip/ExtractSchedule.h"

namespace {

using testzip::ZipBuilder;

// The platform's file system as a disk with short names: a name of the table is taken for
// the long name it stands for, as Windows takes PROGRA~1 for Program Files. One folder name
// may be held (see above); the schedule tells it when a thread waits for work.
class HoldingFileSystem : public unzip::FileSystem, public unzip::ExtractSchedule::Watch {
 public:
  HoldingFileSystem(unzip::FileSystem& disk, std::map<std::string, std::string> shortNames,
                    std::string held)
      : disk_(disk), shortNames_(std::move(shortNames)), held_(std::move(held)) {
    unzip::ExtractSchedule::SetWatch(this);
  }
  ~HoldingFileSystem() override { unzip::ExtractSchedule::SetWatch(nullptr); }

  // From the extraction's progress: entries finished so far.
  void Finished(uint32_t entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = entries;
    changed_.notify_all();
  }
  void Waiting() override {
    std::lock_guard<std::mutex> lock(mutex_);
    waited_ = true;
    changed_.notify_all();
  }

  char Separator() const override { return disk_.Separator(); }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path,
                                                  std::string* error) override {
    return disk_.OpenArchive(path, error);
  }
  bool MakeDirectory(const std::string& path, std::string* error) override {
    return disk_.MakeDirectory(path, error);
  }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string* error) override {
    return disk_.OpenTarget(path, error);
  }
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string* error) override {
    if (!held_.empty() && name == held_) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!heldOnce_) {
        heldOnce_ = true;
        changed_.wait(lock, [&] { return finished_ > 0 || waited_; });
      }
    }
    return disk_.OpenFolder(parent, LongName(name), isLink, error);
  }
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override {
    return disk_.Stat(folder, LongName(name));
  }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string* error) override {
    return disk_.CreateOutput(folder, LongName(name), error);
  }
  void RemoveLeftovers(unzip::Folder& folder) override { disk_.RemoveLeftovers(folder); }
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& local) override {
    return disk_.LocalToUtc(local);
  }

 private:
  const std::string& LongName(const std::string& name) const {
    auto it = shortNames_.find(name);
    return it == shortNames_.end() ? name : it->second;
  }

  unzip::FileSystem& disk_;
  const std::map<std::string, std::string> shortNames_;
  const std::string held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t finished_ = 0;
  bool waited_ = false;  // a thread waited with nothing ready
  bool heldOnce_ = false;
};

struct OrderCase {
  const char* name;
  const char* first;   // written with content "1"; its first folder is held
  const char* second;  // written with content "2"
};

// PROGRA~1 is Program Files and A~1.TXT is a.txt on the disk of these cases.
const OrderCase kOrderCases[] = {
    {"a short name after the long name it may stand for", "Program Files/a.txt", "PROGRA~1/a.txt"},
    {"the long name after a short name", "PROGRA~1/a.txt", "Program Files/a.txt"},
    {"two short names side by side", "PROGRA~1/a.txt", "Program Files/A~1.TXT"},
    {"a file after an entry that used its name as a folder", "name/in.txt", "name"},
};

class ExtractOrderTest : public ExtractTest {
 protected:
  std::string Run(const OrderCase& c, unsigned threads) {
    fs::remove_all(target());
    std::string held = threads > 1 ? std::string(c.first).substr(0, std::string(c.first).find('/'))
                                   : std::string();
    HoldingFileSystem disk(Disk(), {{"PROGRA~1", "Program Files"}, {"A~1.TXT", "a.txt"}},
                           held);
    fs::path archive = root() / "order.zip";
    ZipBuilder().AddFile(c.first, "1").AddFile(c.second, "2").WriteTo(archive);
    unzip::ExtractResult result = unzip::ExtractArchive(
        Utf8(archive), Utf8(target()), Overwrite(), disk, threads,
        [&](const unzip::Progress& progress) { disk.Finished(progress.entriesDone); });
    return Outcome(result);
  }
};

TEST_F(ExtractOrderTest, EntriesThatMayMeetOnDiskLeaveWhatOneThreadLeaves) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::string oneThread = Run(c, 1);
    for (unsigned threads : {2u, 8u}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Run(c, threads), oneThread);
    }
  }
}

}  // namespace
