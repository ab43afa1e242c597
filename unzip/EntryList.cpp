#include "unzip/EntryList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace unzip {

EntryList::EntryList(const std::vector<Entry>& entries) {
  size_t nameBytes = 0;
  for (const Entry& e : entries) nameBytes += e.rawName.size();
  Reserve(entries.size(), nameBytes);
  for (const Entry& e : entries) Add(e);
}

void EntryList::Reserve(size_t entries, size_t nameBytes) {
  records_.reserve(entries);
  names_.reserve(nameBytes);
}

void EntryList::Add(const Entry& e) {
  if (names_.size() + e.rawName.size() > kMaxNameBytes) {
    throw std::length_error("archive entry names beyond 1 TiB");
  }
  Record r{};
  r.localOffset = e.localOffset;
  r.compressedSize = e.compressedSize;
  r.size = e.size;
  r.time = e.time.source == TimeSource::Dos ? (uint64_t{e.dosDate} << 16) | e.dosTime
                                            : static_cast<uint64_t>(e.time.utc);
  r.nameAt = names_.size();
  r.nameLength = e.rawName.size();
  r.timeSource = static_cast<uint8_t>(e.time.source);
  r.nameValid = e.nameValid;
  r.extraValid = e.extraValid;
  r.decodedApart = e.nameValid && e.name != e.rawName;
  r.folder = e.attributes.folder;
  r.link = e.attributes.link;
  r.crc32 = e.crc32;
  r.flags = e.flags;
  r.method = e.method;
  names_.insert(names_.end(), e.rawName.begin(), e.rawName.end());
  if (r.decodedApart) {
    decodedOf_.push_back({static_cast<uint32_t>(records_.size()),
                          static_cast<uint32_t>(e.name.size()), decoded_.size()});
    decoded_.insert(decoded_.end(), e.name.begin(), e.name.end());
  }
  records_.push_back(r);
}

void EntryList::SetLayout(uint64_t directoryStart, std::vector<uint32_t> following) {
  directoryStart_ = directoryStart;
  following_ = std::move(following);
}

void EntryList::Clear() { *this = EntryList(); }

std::string_view EntryList::Name(size_t i) const {
  const Record& r = records_[i];
  if (!r.nameValid) return {};
  if (!r.decodedApart) return std::string_view(names_.data() + r.nameAt, r.nameLength);
  auto it = std::lower_bound(decodedOf_.begin(), decodedOf_.end(), i,
                             [](const Decoded& d, size_t entry) { return d.entry < entry; });
  return std::string_view(decoded_.data() + it->at, it->length);
}

Entry EntryList::operator[](size_t i) const {
  const Record& r = records_[i];
  Entry e;
  e.rawName = std::string_view(names_.data() + r.nameAt, r.nameLength);
  e.name = Name(i);
  e.compressedSize = r.compressedSize;
  e.size = r.size;
  e.localOffset = r.localOffset;
  size_t next = following_.empty() ? i + 1 : following_[i];
  e.limit = next < records_.size() ? records_[next].localOffset : directoryStart_;
  e.time.source = static_cast<TimeSource>(r.timeSource);
  if (e.time.source == TimeSource::Dos) {
    e.dosDate = static_cast<uint16_t>(r.time >> 16);
    e.dosTime = static_cast<uint16_t>(r.time);
  } else {
    e.time.utc = static_cast<Ticks>(r.time);
  }
  e.index = static_cast<uint32_t>(i);
  e.crc32 = r.crc32;
  e.flags = r.flags;
  e.method = r.method;
  e.attributes = {r.folder != 0, r.link != 0};
  e.nameValid = r.nameValid;
  e.extraValid = r.extraValid;
  return e;
}

}  // namespace unzip
