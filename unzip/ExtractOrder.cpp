#include "unzip/ExtractOrder.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pathtext/PathText.h"
#include "unzip/EntryName.h"

namespace unzip {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Bytes that no safe name holds (control characters are refused), so a placeholder never
// equals a real letter.
constexpr char kCaseLetter = '\x01';
constexpr char kOtherCharacter = '\x02';

void AppendComparable(std::string& key, std::string_view part) {
  for (size_t i = 0; i < part.size(); ++i) {
    auto c = static_cast<unsigned char>(part[i]);
    if (c >= 0x80) {
      // One placeholder per character: lead byte only, continuation bytes skipped. Windows
      // maps letter case one UTF-16 unit to one, so names of one file have as many.
      if ((c & 0xC0) != 0x80) key += kOtherCharacter;
      continue;
    }
    char lower = pathtext::AsciiLower(static_cast<char>(c));
    // ſ is S in upper case, ı is I, the Kelvin sign is k in lower case.
    key += (lower == 's' || lower == 'i' || lower == 'k') ? kCaseLetter : lower;
  }
}

bool MayBeShortName(std::string_view part) {
  return part.size() <= 12 && part.find('~') != std::string_view::npos;
}

// The names seen so far, each known by its folder's number and its last part in the form
// compared here, and numbered in the order they came. A name is not copied: it is found
// again in the name of the entry that brought it. Each keeps who reads and writes it: a
// folder on the way is shared by every entry below it, a file (or a file in the way of that
// folder) is one entry's alone.
//
// An archive of a million entries has a million names or more, so each costs 24 bytes and
// a slot of 4 in the table, and the readers of a name are runs of consecutive entries: the
// entries of one folder usually follow each other, so a folder's thousand readers are one
// run, not a thousand.
class NameTable {
 public:
  struct Name {
    uint32_t folder;      // the number of the folder it is in, kNone for the target
    uint32_t entry;       // the entry that brought it
    uint16_t at, length;  // where in that entry's name; names are at most 777 bytes (259
                          // UTF-16 characters, longer ones are refused)
    uint32_t hash;
    uint32_t lastWriter;
    uint32_t readers;  // the latest run of readers since lastWriter, kNone for none
  };
  struct Run {
    uint32_t first, last;  // entries first to last all read the name
    uint32_t next;         // the run before, kNone for none
  };

  explicit NameTable(const EntryList& entries)
      : entries_(entries), slots_(std::bit_ceil(std::max<size_t>(1024, 2 * entries.size())), 0) {}

  size_t size() const { return names_.size(); }
  Name& operator[](uint32_t number) { return names_[number]; }
  const Run& run(uint32_t r) const { return runs_[r]; }

  // The number of `part` (bytes `at`, `length` of `entry`'s name) in folder number `folder`
  // (kNone: the target), given the next number when it is new.
  uint32_t Find(uint32_t folder, uint32_t entry, size_t at, size_t length) {
    key_.clear();
    AppendComparable(key_, entries_.Name(entry).substr(at, length));
    uint32_t hash = Hash(folder, key_);
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint32_t slot = slots_[i];
      if (slot == 0) break;
      const Name& name = names_[slot - 1];
      if (name.hash == hash && Equals(name, folder)) return slot - 1;
    }
    uint32_t number = static_cast<uint32_t>(names_.size());
    names_.push_back({folder, entry, static_cast<uint16_t>(at), static_cast<uint16_t>(length), hash,
                      kNone, kNone});
    Insert(hash, number);
    if (names_.size() * 2 > slots_.size()) Grow();
    return number;
  }

  // `entry` reads name `number` (once per name: each part of a path is another name).
  void Read(uint32_t number, uint32_t entry) {
    uint32_t& latest = names_[number].readers;
    if (latest != kNone && runs_[latest].last + 1 == entry) {
      runs_[latest].last = entry;
    } else {
      runs_.push_back({entry, entry, latest});
      latest = static_cast<uint32_t>(runs_.size() - 1);
    }
  }

 private:
  static uint32_t Hash(uint32_t folder, std::string_view key) {
    uint32_t h = 2166136261u ^ folder;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
  }
  bool Equals(const Name& name, uint32_t folder) {
    if (name.folder != folder) return false;
    other_.clear();
    AppendComparable(other_, entries_.Name(name.entry).substr(name.at, name.length));
    return other_ == key_;
  }
  void Insert(uint32_t hash, uint32_t number) {
    size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = number + 1;
  }
  void Grow() {
    std::vector<uint32_t>(slots_.size() * 2, 0).swap(slots_);
    for (uint32_t number = 0; number < names_.size(); ++number) Insert(names_[number].hash, number);
  }

  const EntryList& entries_;
  std::deque<Name> names_;  // a deque: growing never copies what is there
  std::deque<Run> runs_;
  std::vector<uint32_t> slots_;  // number + 1, 0 for an empty slot
  std::string key_, other_;      // the comparable form looked for and the one looked at
};

}  // namespace

ExtractOrder::ExtractOrder(const EntryList& entries, bool directoryNames)
    : leaf_(entries.size(), kNone), alias_(entries.size(), false), folder_(entries.size(), kNone) {
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (earlier, later)
  size_t nameCount = 0;
  {
    NameTable names(entries);
    uint32_t lastAlias = kNone;  // the next alias waits for it and every entry after it
    auto wait = [&](uint32_t earlier, uint32_t later) { edges.emplace_back(earlier, later); };

    for (uint32_t i = 0; i < entries.size(); ++i) {
      Entry e = entries[i];
      EntryPath path;
      bool touchesDisk = e.nameValid && CheckEntryName(e.name, &path) == pathtext::NameFault::None;
      bool directory = e.IsDirectory() || path.directory;
      if (touchesDisk && directory && !directoryNames) touchesDisk = false;  // skipped, flat
      if (!touchesDisk) continue;

      size_t from = directoryNames ? 0 : path.parts.size() - 1;
      bool alias = false;
      for (size_t k = from; k < path.parts.size(); ++k) alias |= MayBeShortName(path.parts[k]);
      if (alias) {
        alias_[i] = true;
        for (uint32_t before = lastAlias == kNone ? 0 : lastAlias; before < i; ++before) {
          wait(before, i);
        }
        lastAlias = i;
      } else if (lastAlias != kNone) {
        wait(lastAlias, i);
      }

      // A name is known by its folder's number and its last part, so that each part is looked
      // at once however deep it lies: keys of whole prefixes would grow with the square of
      // depth.
      uint32_t number = kNone, parent = kNone;
      size_t at = 0;  // where part k starts in the name: the parts are split at one separator each
      for (size_t k = 0; k < from; ++k) at += path.parts[k].size() + 1;
      for (size_t k = from; k < path.parts.size(); ++k) {
        parent = number;
        number = names.Find(parent, i, at, path.parts[k].size());
        at += path.parts[k].size() + 1;
        NameTable::Name& name = names[number];
        if (name.lastWriter != kNone) wait(name.lastWriter, i);
        if (k + 1 == path.parts.size() && !directory) {
          for (uint32_t r = name.readers; r != kNone; r = names.run(r).next) {
            for (uint32_t reader = names.run(r).first; reader <= names.run(r).last; ++reader) {
              wait(reader, i);
            }
          }
          name.readers = kNone;
          name.lastWriter = i;
        } else {
          names.Read(number, i);
        }
      }
      leaf_[i] = number;
      folder_[i] = parent;  // a name's number for now, numbered as a folder below
    }
    nameCount = names.size();
  }

  // The folders that hold entries, numbered from 1 in the order they first come; 0 is the
  // target. The table of names is gone by now, so this costs 4 bytes a name for a moment.
  {
    std::vector<uint32_t> folderNumber(nameCount, 0);
    for (uint32_t& folder : folder_) {
      if (folder == kNone) {
        folder = 0;
        continue;
      }
      if (folderNumber[folder] == 0) folderNumber[folder] = folderCount_++;
      folder = folderNumber[folder];
    }
  }

  first_.assign(entries.size() + 1, 0);
  for (const auto& edge : edges) ++first_[edge.first + 1];
  for (size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
  followers_.resize(edges.size() + 1);  // +1: FollowersBegin stays in range when empty
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  for (const auto& edge : edges) followers_[next[edge.first]++] = edge.second;
}

bool ExtractOrder::Ordered(uint32_t earlier, uint32_t later) const {
  return alias_[earlier] || alias_[later] || (leaf_[earlier] != kNone && leaf_[earlier] == leaf_[later]);
}

}  // namespace unzip
