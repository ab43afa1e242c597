#include "unzip/EntryExtractor.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "unzip/EntryName.h"
#include "unzip/EntryTime.h"
#include "unzip/ExtraFields.h"
#include "unzip/Format.h"
#include "unzip/LittleEndian.h"

namespace unzip {
namespace {

using namespace format;

constexpr size_t kMaxDescriptorSize = 24;

// The fixed part of the local header and its extra field; the name there is skipped, the
// central one is the entry's name.
std::optional<LocalHeader> ParseLocalHeader(const uint8_t* data, size_t available,
                                            std::string* why) {
  LittleEndian in(data, available);
  if (in.U32() != kLocalHeaderSignature) {
    *why = "no local header signature";
    return std::nullopt;
  }
  LocalHeader h;
  in.U16();  // version needed
  h.flags = in.U16();
  h.method = in.U16();
  in.U32();  // DOS time and date: the central record's are used
  h.crc32 = in.U32();
  uint32_t compressed32 = in.U32();
  uint32_t size32 = in.U32();
  uint16_t nameLength = in.U16();
  uint16_t extraLength = in.U16();
  in.Skip(nameLength);
  std::string_view extra = in.Bytes(extraLength);
  if (!in.ok()) {
    *why = "local header runs past the entry";
    return std::nullopt;
  }
  h.compressedSize = compressed32;
  h.size = size32;
  h.dataOffset = kLocalHeaderSize + nameLength + extraLength;
  bool needSize = size32 == kZip64Marker32, needCompressed = compressed32 == kZip64Marker32;
  bool zip64Missing = needSize || needCompressed;
  bool wellFormed = ForEachExtraField(extra, [&](uint16_t id, std::string_view body) {
    if (id != kExtraZip64 || h.zip64) return;
    h.zip64 = true;
    // A local ZIP64 field holds both sizes whenever either is marked.
    Zip64Needs needs = body.size() >= 16 ? Zip64Needs{true, true, false}
                                         : Zip64Needs{needSize, needCompressed, false};
    if (needSize || needCompressed) {
      uint64_t size = h.size, compressed = h.compressedSize, unused = 0;
      if (ReadZip64Field(body, needs, &size, &compressed, &unused)) {
        h.size = size;
        h.compressedSize = compressed;
        zip64Missing = false;
      }
    }
  });
  if (!wellFormed) {
    *why = "malformed extra field in local header";
    return std::nullopt;
  }
  if (zip64Missing) {
    *why = "ZIP64 sizes missing from local header";
    return std::nullopt;
  }
  return h;
}

// The local header may carry the CRC and sizes or, with a data descriptor, zeros in their
// place; anything else that differs from the central record is a mismatch.
std::optional<std::string> CompareHeaders(const Entry& e, const LocalHeader& h) {
  if (h.method != e.method) return "compression method differs from the central directory";
  // Only the bits that change how the data is read must agree. Writers set the descriptor
  // bit in one header and not the other; what counts is that real values agree.
  constexpr uint16_t kMeaningfulFlags = kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeaders;
  if ((h.flags & kMeaningfulFlags) != (e.flags & kMeaningfulFlags)) {
    return "flags differ from the central directory";
  }
  bool deferred = (h.flags & kFlagDataDescriptor) != 0;
  auto agrees = [&](uint64_t local, uint64_t central) {
    return local == central || (deferred && local == 0);
  };
  if (!agrees(h.crc32, e.crc32)) return "CRC-32 differs from the central directory";
  if (!agrees(h.compressedSize, e.compressedSize) || !agrees(h.size, e.size)) {
    return "sizes differ from the central directory";
  }
  return std::nullopt;
}

// A data descriptor: optional signature, CRC-32, then both sizes in 4 or 8 bytes. Writers
// disagree on the signature and on when sizes are 8 bytes, so every form that fits is tried
// against the central record.
bool DescriptorAgrees(const Entry& e, const uint8_t* data, size_t available) {
  for (bool signature : {true, false}) {
    for (bool wide : {false, true}) {
      LittleEndian in(data, available);
      if (signature && in.U32() != kDataDescriptorSignature) continue;
      uint32_t crc = in.U32();
      uint64_t compressed = wide ? in.U64() : in.U32();
      uint64_t size = wide ? in.U64() : in.U32();
      if (in.ok() && crc == e.crc32 && compressed == e.compressedSize && size == e.size) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void ClearedFolders::Clear(FileSystem& fs, Folder& folder) {
  // Held while clearing: another extractor that wants to write into the folder waits.
  std::lock_guard<std::mutex> lock(mutex_);
  if (cleared_.insert(folder.id()).second) fs.RemoveLeftovers(folder);
}

EntryExtractor::EntryExtractor(ArchiveFile& archive, FileSystem& fs,
                               const ExtractOptions& options, Folder& target,
                               ClearedFolders& cleared)
    : archive_(archive), fs_(fs), options_(options), target_(target), cleared_(cleared),
      reader_(archive) {}

EntryExtractor::~EntryExtractor() = default;

EntryExtractor::Outcome EntryExtractor::Fail(const Entry& entry, ProblemKind kind,
                                             std::string detail, Problem* problem) {
  problem->index = entry.index;
  problem->name = entry.nameValid ? std::string(entry.name) : Cp437ToUtf8(entry.rawName);
  problem->kind = kind;
  problem->detail = std::move(detail);
  return Outcome::Failed;
}

Folder* EntryExtractor::OpenFolders(const std::vector<std::string>& parts, size_t count,
                                    std::optional<Failure>* failure) {
  size_t kept = 0;
  while (kept < count && kept < openNames_.size() && openNames_[kept] == parts[kept]) ++kept;
  openNames_.resize(kept);
  openFolders_.resize(kept);
  while (openFolders_.size() < count) {
    Folder& parent = openFolders_.empty() ? target_ : *openFolders_.back();
    const std::string& name = parts[openFolders_.size()];
    bool isLink = false;
    std::string error;
    std::unique_ptr<Folder> folder = fs_.OpenFolder(parent, name, &isLink, &error);
    if (!folder) {
      if (isLink) {
        std::string link;
        for (size_t i = 0; i <= openFolders_.size(); ++i) link += (i == 0 ? "" : "/") + parts[i];
        *failure = Failure{ProblemKind::UnsafeName, "the path passes through the link " + link};
      } else {
        *failure = Failure{ProblemKind::FolderFailed, error};
      }
      return nullptr;
    }
    openNames_.push_back(name);
    openFolders_.push_back(std::move(folder));
  }
  return count == 0 ? &target_ : openFolders_[count - 1].get();
}

EntryExtractor::Outcome EntryExtractor::Extract(const Entry& e, Problem* problem,
                                                Committed* committed) {
  if (!e.nameValid) {
    return Fail(e, ProblemKind::UndecodableName, "name flagged UTF-8 is not valid UTF-8", problem);
  }
  EntryPath path;
  if (pathtext::NameFault fault = CheckEntryName(e.name, &path);
      fault != pathtext::NameFault::None) {
    return Fail(e, ProblemKind::UnsafeName, Describe(fault), problem);
  }
  if (e.IsSymbolicLink()) return Fail(e, ProblemKind::SymbolicLink, {}, problem);
  if (!e.extraValid) {
    return Fail(e, ProblemKind::HeaderMismatch, "malformed extra field in central directory", problem);
  }

  std::optional<Failure> failure;
  if (e.IsDirectory() || path.directory) {
    if (!options_.directoryNames) return Outcome::Skipped;
    if (!OpenFolders(path.parts, path.parts.size(), &failure)) {
      return Fail(e, failure->kind, failure->detail, problem);
    }
    return Outcome::FolderMade;
  }
  if ((e.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0) {
    return Fail(e, ProblemKind::Encrypted, {}, problem);
  }
  if (e.method != kMethodStored && e.method != kMethodDeflated) {
    return Fail(e, ProblemKind::UnsupportedMethod, "method " + std::to_string(e.method), problem);
  }
  if (e.method == kMethodStored && e.compressedSize != e.size) {
    return Fail(e, ProblemKind::HeaderMismatch, "stored entry with two different sizes", problem);
  }

  size_t folderParts = options_.directoryNames ? path.parts.size() - 1 : 0;
  Folder* folder = OpenFolders(path.parts, folderParts, &failure);
  if (!folder) return Fail(e, failure->kind, failure->detail, problem);
  const std::string& name = path.parts.back();

  // Only the modes that may keep an existing file look at it.
  if (options_.update || !options_.overwrite) {
    FileInfo existing = fs_.Stat(*folder, name);
    if (existing.isLink) {
      return Fail(e, ProblemKind::UnsafeName, "a link of that name is in the way", problem);
    }
    if (existing.exists) {
      if (existing.isDirectory) {
        return Fail(e, ProblemKind::WriteFailed, "a folder of that name exists", problem);
      }
      if (!options_.update) return Outcome::Skipped;
      if (!ArchivedIsNewer(e.time.source, EntryModifiedTime(e, fs_), existing.modified)) {
        return Outcome::Skipped;
      }
    }
  }
  // The first file written into a folder clears what a killed extraction left there.
  if (seenCleared_.insert(folder->id()).second) cleared_.Clear(fs_, *folder);
  return WriteFile(e, *folder, name, problem, committed);
}

std::optional<LocalHeader> EntryExtractor::ReadLocalHeader(const Entry& e, size_t* buffered,
                                                           std::optional<Failure>* failure) {
  // One read brings the local header and, for a small entry, all of its data and descriptor.
  std::string error;
  std::vector<uint8_t>& input = reader_.input();
  size_t first = static_cast<size_t>(std::min<uint64_t>(input.size(), e.limit - e.localOffset));
  std::optional<size_t> got = archive_.ReadAt(e.localOffset, input.data(), first, &error);
  if (!got) {
    *failure = Failure{ProblemKind::ReadFailed, error};
    return std::nullopt;
  }
  std::string why;
  std::optional<LocalHeader> local = ParseLocalHeader(input.data(), *got, &why);
  if (!local) {
    *failure = Failure{ProblemKind::HeaderMismatch, why};
    return std::nullopt;
  }
  if (std::optional<std::string> mismatch = CompareHeaders(e, *local)) {
    *failure = Failure{ProblemKind::HeaderMismatch, *mismatch};
    return std::nullopt;
  }
  const uint64_t span = e.limit - e.localOffset;
  if (local->dataOffset > span || e.compressedSize > span - local->dataOffset) {
    *failure = Failure{ProblemKind::DataOutsideEntry, {}};
    return std::nullopt;
  }
  *buffered = *got;
  return local;
}

EntryExtractor::Outcome EntryExtractor::WriteFile(const Entry& e, Folder& folder,
                                                  const std::string& name, Problem* problem,
                                                  Committed* committed) {
  std::optional<Failure> failure;
  size_t buffered = 0;
  std::optional<LocalHeader> local = ReadLocalHeader(e, &buffered, &failure);
  if (!local) return Fail(e, failure->kind, failure->detail, problem);

  std::string error;
  std::unique_ptr<OutputFile> out = fs_.CreateOutput(folder, name, &error);
  if (!out) return Fail(e, ProblemKind::WriteFailed, error, problem);
  failure = CopyData(e, *local, buffered, *out);
  if (!failure && (local->flags & kFlagDataDescriptor) != 0) failure = CheckDescriptor(e, *local);
  if (failure) return Fail(e, failure->kind, failure->detail, problem);

  std::optional<Ticks> modified = EntryModifiedTime(e, fs_);
  switch (out->Commit(modified.value_or(kKeepTime), committed, &error)) {
    case CommitStatus::Done: return Outcome::FileWritten;
    case CommitStatus::FinalNameIsLink:
      return Fail(e, ProblemKind::UnsafeName, "a link of that name is in the way", problem);
    case CommitStatus::Failed: break;
  }
  return Fail(e, ProblemKind::WriteFailed, error, problem);
}

std::optional<EntryExtractor::Failure> EntryExtractor::CopyData(const Entry& e,
                                                               const LocalHeader& local,
                                                               size_t buffered, OutputFile& out) {
  reader_.Open(e, local.dataOffset, buffered);
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::string error;
  while (reader_.Next(&data, &size)) {
    if (!out.Write(data, size, &error)) return Failure{ProblemKind::WriteFailed, error};
  }
  return reader_.failure();
}

std::optional<EntryExtractor::Failure> EntryExtractor::CheckDescriptor(const Entry& e,
                                                                      const LocalHeader& local) {
  std::string error;
  uint64_t at = e.localOffset + local.dataOffset + e.compressedSize;
  size_t length = static_cast<size_t>(std::min<uint64_t>(kMaxDescriptorSize, e.limit - at));
  uint8_t descriptor[kMaxDescriptorSize];
  std::optional<size_t> n = archive_.ReadAt(at, descriptor, length, &error);
  if (!n) return Failure{ProblemKind::ReadFailed, error};
  if (!DescriptorAgrees(e, descriptor, *n)) {
    return Failure{ProblemKind::HeaderMismatch, "data descriptor differs from the central directory"};
  }
  return std::nullopt;
}

}  // namespace unzip
