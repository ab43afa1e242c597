#include "unzip/ExtractOrder.h"

#include <string>
#include <string_view>
#include <unordered_map>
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
// file (or a file in the way of that folder) is one entry's alone.
struct NameUse {
  uint32_t lastWriter = kNone;
  std::vector<uint32_t> readersSince;  // since lastWriter
  uint32_t folderNumber = kNone;       // for FolderOf, once an entry is made inside it
};

}  // namespace

ExtractOrder::ExtractOrder(const std::vector<Entry>& entries, bool directoryNames)
    : waits_(entries.size(), 0), leaf_(entries.size(), kNone), alias_(entries.size(), false),
      folder_(entries.size(), 0) {
  std::unordered_map<std::string, uint32_t> ids;
  std::vector<NameUse> uses;
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (earlier, later)
  uint32_t lastAlias = kNone;  // the next alias waits for it and every entry after it

  auto wait = [&](uint32_t earlier, uint32_t later) {
    edges.emplace_back(earlier, later);
    ++waits_[later];
  };

  for (uint32_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    EntryPath path;
    bool touchesDisk = e.nameValid && CheckEntryName(e.name, &path) == NameFault::None;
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

    // A name is known by its folder's id and its last part, so that each part is looked at
    // once however deep it lies: keys of whole prefixes would grow with the square of depth.
    uint32_t folder = kNone, parent = kNone;
    std::string key;
    for (size_t k = from; k < path.parts.size(); ++k) {
      key.assign(reinterpret_cast<const char*>(&folder), sizeof folder);
      AppendComparable(key, path.parts[k]);
      auto [it, added] = ids.try_emplace(key, static_cast<uint32_t>(uses.size()));
      folder = it->second;
      if (added) uses.emplace_back();
      NameUse& use = uses[it->second];
      bool writes = k + 1 == path.parts.size() && !directory;
      if (writes) {
        if (use.lastWriter != kNone) wait(use.lastWriter, i);
        for (uint32_t reader : use.readersSince) wait(reader, i);
        use.readersSince.clear();
        use.lastWriter = i;
      } else {
        if (use.lastWriter != kNone) wait(use.lastWriter, i);
        use.readersSince.push_back(i);
      }
      if (k + 1 == path.parts.size()) {
        leaf_[i] = it->second;
      } else {
        parent = it->second;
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
