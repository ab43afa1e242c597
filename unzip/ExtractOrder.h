#pragma once
// The order that extraction on several threads keeps. Entries that may reach one file or
// folder on disk run one after the other, in directory order, so that they leave what one
// thread would leave: the same entry wins a name, a file in the way of a folder fails the
// same entry. All other entries may run side by side.
//
// Whether two names reach one file depends on the file system (letter case on Windows, short
// 8.3 names), so names are compared in a form that makes every pair that might be one file
// equal: ASCII letters in one case, every other character and the letters that a non-ASCII
// letter changes case into (s, i, k) as one placeholder each. A name part that may be a short
// name (a '~' in at most 12 characters) can stand for any name in its folder, so its entry
// waits for all before it, and all after it wait for it. Two names compared equal here that
// are two files on disk only cost running in order.

#include <cstdint>
#include <vector>

#include "unzip/EntryList.h"

namespace unzip {

class ExtractOrder {
 public:
  ExtractOrder(const EntryList& entries, bool directoryNames);

  // The entries that wait for `entry`, each as often as it waits for it.
  const uint32_t* FollowersBegin(uint32_t entry) const { return &followers_[first_[entry]]; }
  const uint32_t* FollowersEnd(uint32_t entry) const { return &followers_[first_[entry + 1]]; }
  // Of two entries that write files, true when `earlier` ran to its end before `later`
  // began, so that the file `later` replaced may be the one `earlier` wrote. Files that the
  // system gave one identity at different times (a number freed by a replaced file and given
  // to a new one) are told apart by this.
  bool Ordered(uint32_t earlier, uint32_t later) const;
  // The folder that `entry` makes its file or folder in, as a number below FolderCount():
  // 0 for the target folder (and for an entry that writes nothing), otherwise one number per
  // folder name as the names are compared here. Entries of different numbers change
  // different folders, which the file system can do at the same time.
  uint32_t FolderOf(uint32_t entry) const { return folder_[entry]; }
  uint32_t FolderCount() const { return folderCount_; }

 private:
  std::vector<uint32_t> first_;      // followers of entry i: followers_[first_[i] .. first_[i+1])
  std::vector<uint32_t> followers_;
  std::vector<uint32_t> leaf_;       // the name an entry writes or makes, kNone for none
  std::vector<bool> alias_;          // a part that may be a short name
  std::vector<uint32_t> folder_;
  uint32_t folderCount_ = 1;
};

}  // namespace unzip
