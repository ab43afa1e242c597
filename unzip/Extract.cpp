#include "unzip/Extract.h"

#include <set>

#include "unzip/EntryExtractor.h"

namespace unzip {
namespace {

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

bool IsSeparatorChar(char c) { return c == '/' || c == '\\'; }

// Makes `path` and whichever of its parents are missing.
bool MakeFolderTree(FileSystem& fs, const std::string& path, std::string* error) {
  if (fs.MakeDirectory(path, error)) return true;
  size_t end = path.size();
  while (end > 0 && IsSeparatorChar(path[end - 1])) --end;
  size_t cut = end;
  while (cut > 0 && !IsSeparatorChar(path[cut - 1])) --cut;
  while (cut > 0 && IsSeparatorChar(path[cut - 1])) --cut;
  if (cut == 0) return false;
  MakeFolderTree(fs, path.substr(0, cut), error);
  return fs.MakeDirectory(path.substr(0, end), error);
}

}  // namespace

std::string Describe(const Problem& problem) {
  std::string name;
  for (char c : problem.name) name += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (name.empty()) name = "(entry " + std::to_string(problem.index + 1) + ")";
  std::string text = name + ": " + Describe(problem.kind);
  if (!problem.detail.empty()) text += " (" + problem.detail + ")";
  return text;
}

ExtractResult ExtractArchive(const std::string& archivePath, const std::string& targetFolder,
                             const ExtractOptions& options, FileSystem& fs) {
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

  // Entries are independent of each other: each could go to its own extractor on its own
  // thread; results are gathered in directory order.
  EntryExtractor extractor(*archive, fs, options, *target);
  // The count is of files on disk: an entry that replaces a file that an earlier entry of
  // this archive wrote (the same name twice, or names that the file system takes for one,
  // such as two spellings in letter case on Windows) does not add to it.
  std::set<FileId> written;
  for (const Entry& entry : index.entries) {
    Problem problem;
    Committed committed;
    switch (extractor.Extract(entry, &problem, &committed)) {
      case EntryExtractor::Outcome::FileWritten:
        if (committed.replaced) written.erase(*committed.replaced);
        written.insert(committed.file);
        break;
      case EntryExtractor::Outcome::FolderMade: ++result.foldersMade; break;
      case EntryExtractor::Outcome::Skipped: ++result.skipped; break;
      case EntryExtractor::Outcome::Failed: result.problems.push_back(std::move(problem)); break;
    }
  }
  result.filesWritten = static_cast<uint32_t>(written.size());
  return result;
}

}  // namespace unzip
