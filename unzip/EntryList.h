#pragma once
// An archive's entries as its index keeps them. An archive may hold millions of entries, so
// each is a record of 48 bytes beside one block that holds every header name once; an Entry
// is made from them whenever one is asked for. Its names are views of the list's blocks,
// valid while the list lives (a move keeps them, as it keeps the blocks).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "unzip/Entry.h"

namespace unzip {

class EntryList {
 public:
  EntryList() = default;
  // Entries made by hand, their names copied. Their limits are not kept: only the reader
  // knows where an entry's data must end (SetLayout).
  EntryList(const std::vector<Entry>& entries);  // NOLINT: stands for them
  EntryList(EntryList&&) = default;
  EntryList& operator=(EntryList&&) = default;
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Entry operator[](size_t i) const;
  // The decoded name alone, as (*this)[i].name, and likewise the local header's offset.
  std::string_view Name(size_t i) const;
  uint64_t LocalOffset(size_t i) const { return records_[i].localOffset; }

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Entry;

    const_iterator(const EntryList* list, size_t i) : list_(list), i_(i) {}
    Entry operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const EntryList* list_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // For the reader: room for `entries` and names of `nameBytes` in all, so that neither block
  // moves while it fills (a move holds it twice for a moment).
  void Reserve(size_t entries, size_t nameBytes);
  // Appends `e` as entry size(); its index and limit are not read. Throws std::length_error
  // once the names pass kMaxNameBytes.
  void Add(const Entry& e);
  // Each entry's data ends where the entry that follows it in the file begins, the last one's
  // at `directoryStart`. `following[i]` is the entry after entry i in the file (kLast for the
  // last); left empty, the entries lie in directory order, the common case, which costs
  // nothing per entry.
  static constexpr uint32_t kLast = UINT32_MAX;
  void SetLayout(uint64_t directoryStart, std::vector<uint32_t> following);
  void Clear();

  // What the record can say of where a name starts in the block.
  static constexpr uint64_t kMaxNameBytes = uint64_t{1} << 40;

 private:
  struct Record {
    uint64_t localOffset;
    uint64_t compressedSize;
    uint64_t size;
    uint64_t time;  // the ticks of an NTFS or extended time, or a DOS date << 16 | time
    uint64_t nameAt : 40;
    uint64_t nameLength : 16;
    uint64_t timeSource : 2;
    uint64_t nameValid : 1;
    uint64_t extraValid : 1;
    uint64_t decodedApart : 1;  // the decoded name reads otherwise: it is in decoded_
    uint64_t folder : 1;
    uint64_t link : 1;
    uint32_t crc32;
    uint16_t flags;
    uint16_t method;
  };
  static_assert(sizeof(Record) == 48);
  // A decoded name that is not its header name (a code page's high letters, a Unicode path
  // field), for the few entries that have one.
  struct Decoded {
    uint32_t entry;
    uint32_t length;
    uint64_t at;  // in decoded_
  };

  std::vector<Record> records_;
  std::vector<char> names_;
  std::vector<char> decoded_;
  std::vector<Decoded> decodedOf_;  // in entry order
  uint64_t directoryStart_ = 0;
  std::vector<uint32_t> following_;
};

}  // namespace unzip
