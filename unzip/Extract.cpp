#include "unzip/Extract.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "pathtext/PathText.h"
#include "unzip/EntryExtractor.h"
#include "unzip/EntryOutcomes.h"
#include "unzip/ExtractOrder.h"
#include "unzip/ExtractSchedule.h"

namespace unzip {

const char* Describe(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::UnsafeName: return "unsafe name";
    case ProblemKind::UndecodableName: return "undecodable name";
    case ProblemKind::SymbolicLink: return "symbolic link (not extracted)";
    case ProblemKind::Encrypted: return "encrypted (not supported)";
    case ProblemKind::UnsupportedMethod: return "unsupported compression method";
    case ProblemKind::HeaderMismatch: return "damaged entry header";
    case ProblemKind::DataOutsideEntry: return "data runs past the entry";
    case ProblemKind::CorruptData: return "corrupt compressed data";
    case ProblemKind::TooLong: return "more data than declared";
    case ProblemKind::SizeMismatch: return "size mismatch";
    case ProblemKind::CrcMismatch: return "CRC-32 mismatch";
    case ProblemKind::ReadFailed: return "archive cannot be read";
    case ProblemKind::FolderFailed: return "folder cannot be made";
    case ProblemKind::WriteFailed: return "file cannot be written";
  }
  return "not extracted";
}

namespace {

// Makes `path` and whichever of its parents are missing; a root is never made.
bool MakeFolderTree(FileSystem& fs, const std::string& path, std::string* error) {
  if (fs.MakeDirectory(path, error)) return true;
  std::string folder = pathtext::WithoutTrailingSeparators(path);
  std::string parent = pathtext::FolderAbove(folder);
  if (parent.size() >= folder.size() || parent.size() <= pathtext::RootLength(parent)) return false;
  MakeFolderTree(fs, parent, error);
  return fs.MakeDirectory(folder, error);
}

// More threads than this only add buffers: the disk is the limit long before.
constexpr unsigned kMaxThreads = 16;

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Calls the caller's progress function one call at a time, each with one more entry done.
class ProgressReport {
 public:
  ProgressReport(const ProgressFunction& report, const EntryList& entries) : report_(report) {
    progress_.entriesTotal = static_cast<uint32_t>(entries.size());
    for (const Entry& e : entries) progress_.bytesTotal = SaturatingAdd(progress_.bytesTotal, e.size);
  }
  void Start() {
    if (report_) report_(progress_);
  }
  void Finished(const Entry& e) {
    if (!report_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_.entriesDone;
    progress_.bytesDone = SaturatingAdd(progress_.bytesDone, e.size);
    report_(progress_);
  }

 private:
  const ProgressFunction& report_;
  std::mutex mutex_;
  Progress progress_;
};

// The archive for the threads that could not get a reader of their own: one read at a time.
class TurnTakingArchive : public ArchiveFile {
 public:
  explicit TurnTakingArchive(ArchiveFile& archive) : archive_(archive) {}
  uint64_t Size() const override { return archive_.Size(); }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return archive_.ReadAt(offset, buffer, size, error);
  }

 private:
  ArchiveFile& archive_;
  std::mutex mutex_;
};

void ExtractInOrder(const EntryList& entries, ArchiveFile& archive, FileSystem& fs,
                    const ExtractOptions& options, Folder& target, ProgressReport& progress,
                    ExtractResult& result) {
  ClearedFolders cleared;
  EntryExtractor extractor(archive, fs, options, target, cleared);
  EntryOutcomes outcomes(entries.size());
  for (uint32_t i = 0; i < entries.size(); ++i) {
    Problem problem;
    Committed committed;
    Entry entry = entries[i];
    EntryExtractor::Outcome outcome = extractor.Extract(entry, &problem, &committed);
    outcomes.Record(i, outcome, committed);
    if (outcome == EntryExtractor::Outcome::Failed) result.problems.push_back(std::move(problem));
    progress.Finished(entry);
  }
  // One after the other, every entry ran before each that follows it.
  outcomes.Count(
      entries, [](uint32_t, uint32_t) { return true; }, &result);
}

void ExtractSideBySide(const EntryList& entries, ArchiveFile& archive, FileSystem& fs,
                       const ExtractOptions& options, Folder& target, unsigned threads,
                       ProgressReport& progress, ExtractResult& result) {
  ExtractOrder order(entries, options.directoryNames);
  ExtractSchedule schedule(entries.size(), order);
  ClearedFolders cleared;
  TurnTakingArchive shared(archive);
  std::vector<std::unique_ptr<ArchiveFile>> readers;
  for (unsigned i = 0; i < threads; ++i) readers.push_back(archive.Reopen());

  auto work = [&](ArchiveFile& reader) {
    try {
      EntryExtractor extractor(reader, fs, options, target, cleared);
      uint32_t folder = ExtractSchedule::kNoFolder;
      while (std::optional<uint32_t> next = schedule.Take(&folder)) {
        Problem problem;
        Committed committed;
        Entry entry = entries[*next];
        EntryExtractor::Outcome outcome = extractor.Extract(entry, &problem, &committed);
        schedule.Done(*next, outcome, committed, &problem);
        progress.Finished(entry);
      }
    } catch (...) {
      schedule.Fail(std::current_exception());
    }
  };
  std::vector<std::thread> workers;
  try {
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back(work, std::ref(readers[i] ? *readers[i] : shared));
    }
  } catch (const std::system_error&) {
    if (workers.empty()) throw;  // not one thread: nothing runs yet
  }
  for (std::thread& worker : workers) worker.join();
  if (schedule.failure()) std::rethrow_exception(schedule.failure());

  auto ranBefore = [&](uint32_t writer, uint32_t replacing) {
    return order.Ordered(writer, replacing);
  };
  schedule.outcomes().Count(entries, ranBefore, &result);
  result.problems = std::move(schedule.problems());
  std::sort(result.problems.begin(), result.problems.end(),
            [](const Problem& a, const Problem& b) { return a.index < b.index; });
}

}  // namespace

unsigned DefaultThreadCount() {
#ifdef _WIN32
  // Under Wine every file made is a round trip to one wineserver. With threads in folders of
  // their own, Setup.exe took 6.51 s on 2 threads, 6.02 s on 4 and 6.23 s on 8 for 20,000
  // files (bench/wine-install.sh): past four, threads only queue there.
  constexpr unsigned kMostUseful = 4;
#else
  // Threads in folders of their own make files side by side; eight reach most of what the
  // disk gives without taking every processor of the machine.
  constexpr unsigned kMostUseful = 8;
#endif
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostUseful);
}

std::string Describe(const Problem& problem) {
  std::string name;
  for (char c : problem.name) name += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (name.empty()) name = "(entry " + std::to_string(problem.index + 1) + ")";
  std::string text = name + ": " + Describe(problem.kind);
  if (!problem.detail.empty()) text += " (" + problem.detail + ")";
  return text;
}

ExtractResult ExtractArchive(const std::string& archivePath, const std::string& targetFolder,
                             const ExtractOptions& options, FileSystem& fs, unsigned threads,
                             const ProgressFunction& report) {
  ExtractResult result;
  std::string error;
  std::unique_ptr<ArchiveFile> archive = fs.OpenArchive(archivePath, &error);
  if (!archive) {
    result.error = ArchiveError::CannotOpen;
    result.detail = error;
    return result;
  }
  ArchiveIndex index = ReadArchiveIndex(*archive);
  if (index.error != ArchiveError::None) {
    result.error = index.error;
    result.detail = index.detail;
    return result;
  }
  std::unique_ptr<Folder> target;
  if (MakeFolderTree(fs, targetFolder, &error)) target = fs.OpenTarget(targetFolder, &error);
  if (!target) {
    result.error = ArchiveError::TargetUnavailable;
    result.detail = error;
    return result;
  }

  ProgressReport progress(report, index.entries);
  progress.Start();
  threads = std::min<size_t>({std::max(threads, 1u), kMaxThreads, index.entries.size()});
  if (threads <= 1) {
    ExtractInOrder(index.entries, *archive, fs, options, *target, progress, result);
  } else {
    ExtractSideBySide(index.entries, *archive, fs, options, *target, threads, progress, result);
  }
  return result;
}

}  // namespace unzip
