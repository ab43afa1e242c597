#pragma once
// What a removal tells as it goes, and how its caller stops it. The deletion walk calls it from
// its own thread only, between entries, even while helper threads remove the files of a large
// folder; a window that shows it pumps its messages from these calls.

#include <cstddef>
#include <string>

namespace winlib {

class DeletionProgress {
 public:
  virtual ~DeletionProgress() = default;
  // Before an entry is removed: its full path, and how many entries have gone so far. Every
  // folder is told; of a folder's many files, only those the walk's own thread takes.
  virtual void Removing(const std::wstring& path, std::size_t removed) = 0;
  // Asked between entries; true stops the removal, which then reports what stayed.
  virtual bool Cancelled() = 0;
};

}  // namespace winlib
