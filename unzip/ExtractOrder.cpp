#include "unzip/ExtractOrder.h"

#include <string>
#include <string_view>
#include <utility>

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

// Readers and writers of one name: a folder on the way is shared by every entry below it, a
// file (or a file in the way of that folder) is one entry's alone. The readers since the last
// writer are a list through ReaderList, so that a name read by no one costs nothing for them.
struct NameUse {
  uint32_t lastWriter = kNone;
  uint32_t readersSince = kNone;  // the first of them in the reader list
  uint32_t folderNumber = kNone;  // for FolderOf, once an entry is made inside it
};
struct Reader {
  uint32_t entry;
  uint32_t next;
};

// The names seen so far, each known by its folder's number and its last part in the form
// compared here, and numbered in the order they came. A name is not copied: it is found
// again in the name of the entry that brought it, so an archive of many entries costs a few
// words per name here, not its text.
class NameTable {
 public:
  explicit NameTable(const EntryList& entries) : entries_(entries), slots_(1024, 0) {}

  // The number of `part` (bytes `at`, `length` of `entry`'s name) in folder number `folder`
  // (kNone: the target), given the next number when it is new (*added).
  uint32_t Find(uint32_t folder, uint32_t entry, size_t at, size_t length, bool* added) {
    key_.clear();
    AppendComparable(key_, entries_.Name(entry).substr(at, length));
    uint32_t hash = Hash(folder, key_);
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint64_t slot = slots_[i];
      if (slot == 0) break;
      uint32_t number = static_cast<uint32_t>(slot) - 1;
      if (static_cast<uint32_t>(slot >> 32) == hash && Equals(names_[number], folder)) {
        *added = false;
        return number;
      }
    }
    uint32_t number = static_cast<uint32_t>(names_.size());
    names_.push_back({folder, entry, static_cast<uint16_t>(at), static_cast<uint16_t>(length)});
    Insert(hash, number);
    if (names_.size() * 2 > slots_.size()) Grow();
    *added = true;
    return number;
  }

 private:
  // Names are at most 259 UTF-16 characters (longer ones are refused), so at most 777 bytes.
  struct Name {
    uint32_t folder, entry;
    uint16_t at, length;
  };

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
    slots_[i] = (static_cast<uint64_t>(hash) << 32) | (number + 1);
  }
  void Grow() {
    std::vector<uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    for (uint64_t slot : old) {
      if (slot != 0) Insert(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
    }
  }

  const EntryList& entries_;
  std::vector<Name> names_;
  std::vector<uint64_t> slots_;  // (hash << 32) | (number + 1); 0 is empty
  std::string key_, other_;      // the comparable form looked for and the one looked at
};

}  // namespace

ExtractOrder::ExtractOrder(const EntryList& entries, bool directoryNames)
    : waits_(entries.size(), 0),
      leaf_(entries.size(), kNone),
      alias_(entries.size(), false),
      folder_(entries.size(), 0) {
  NameTable names(entries);
  std::vector<NameUse> uses;
  std::vector<Reader> readers;
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (earlier, later)
  uint32_t lastAlias = kNone;  // the next alias waits for it and every entry after it

  auto wait = [&](uint32_t earlier, uint32_t later) {
    edges.emplace_back(earlier, later);
    ++waits_[later];
  };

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
    // at once however deep it lies: keys of whole prefixes would grow with the square of depth.
    uint32_t folder = kNone, parent = kNone;
    size_t at = 0;  // where part k starts in the name: the parts are split at one separator each
    for (size_t k = 0; k < from; ++k) at += path.parts[k].size() + 1;
    for (size_t k = from; k < path.parts.size(); ++k) {
      bool added = false;
      folder = names.Find(folder, i, at, path.parts[k].size(), &added);
      at += path.parts[k].size() + 1;
      if (added) uses.emplace_back();
      NameUse& use = uses[folder];
      bool writes = k + 1 == path.parts.size() && !directory;
      if (use.lastWriter != kNone) wait(use.lastWriter, i);
      if (writes) {
        for (uint32_t r = use.readersSince; r != kNone; r = readers[r].next)
          wait(readers[r].entry, i);
        use.readersSince = kNone;
        use.lastWriter = i;
      } else {
        readers.push_back({i, use.readersSince});
        use.readersSince = static_cast<uint32_t>(readers.size() - 1);
      }
      if (k + 1 == path.parts.size()) {
        leaf_[i] = folder;
      } else {
        parent = folder;
      }
    }
    if (parent != kNone) {
      uint32_t& number = uses[parent].folderNumber;
      if (number == kNone) number = folderCount_++;
      folder_[i] = number;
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
