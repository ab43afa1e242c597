#include "unzip/EntryOutcomes.h"

#include <algorithm>

namespace unzip {

using Outcome = EntryExtractor::Outcome;

EntryOutcomes::EntryOutcomes(size_t entries)
    : outcome_(entries, static_cast<uint8_t>(Outcome::Skipped)), file_(entries) {}

void EntryOutcomes::Record(uint32_t entry, Outcome outcome, const Committed& committed) {
  outcome_[entry] = static_cast<uint8_t>(outcome);
  if (outcome != Outcome::FileWritten) return;
  file_[entry] = committed.file;
  if (committed.replaced) replaced_.emplace_back(entry, *committed.replaced);
}

void EntryOutcomes::Count(const EntryList& entries,
                          const std::function<bool(uint32_t, uint32_t)>& ranBefore,
                          ExtractResult* result) const {
  // The writers of each identity side by side, in directory order: an index of 4 bytes a file.
  std::vector<uint32_t> writers;
  uint64_t files = 0, bytes = 0;
  for (uint32_t i = 0; i < outcome_.size(); ++i) {
    switch (static_cast<Outcome>(outcome_[i])) {
      case Outcome::FileWritten:
        writers.push_back(i);
        ++files;
        bytes += entries[i].size;
        break;
      case Outcome::FolderMade: ++result->foldersMade; break;
      case Outcome::Skipped: ++result->skipped; break;
      case Outcome::Failed: break;
    }
  }
  if (!replaced_.empty()) {
    auto byFile = [&](uint32_t a, uint32_t b) {
      return file_[a] != file_[b] ? file_[a] < file_[b] : a < b;
    };
    std::sort(writers.begin(), writers.end(), byFile);
    std::vector<std::pair<uint32_t, FileIdentity>> replacements = replaced_;
    std::sort(replacements.begin(), replacements.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<bool> gone(outcome_.size(), false);
    // In directory order, each replacement takes away the latest file of that identity that
    // an earlier entry wrote, that is still there, and whose entry ran before it.
    for (const auto& replacement : replacements) {
      // Named, not bound: a lambda may not capture a structured binding before C++20's clang.
      const uint32_t replacing = replacement.first;
      const FileIdentity& id = replacement.second;
      auto first =
          std::lower_bound(writers.begin(), writers.end(), id,
                           [&](uint32_t w, const FileIdentity& f) { return file_[w] < f; });
      auto last = std::lower_bound(first, writers.end(), replacing,
                                   [&](uint32_t w, uint32_t r) { return file_[w] == id && w < r; });
      for (auto it = last; it != first;) {
        uint32_t writer = *--it;
        if (gone[writer] || !ranBefore(writer, replacing)) continue;
        gone[writer] = true;
        --files;
        bytes -= entries[writer].size;
        break;
      }
    }
  }
  result->filesWritten = static_cast<uint32_t>(files);
  result->bytesWritten = bytes;
}

}  // namespace unzip
