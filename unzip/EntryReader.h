#pragma once
// An entry's data as it streams out of the archive, stored or inflated, checked against the
// central record on the way: never more than the declared size, and at the end exactly that
// size with its CRC-32. Whoever takes the data (a file, or nothing at all) only takes it; a
// mismatch is the reader's to report, once the data has run out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "unzip/Entry.h"
#include "unzip/Extract.h"
#include "unzip/FileSystem.h"

namespace unzip {

// Why an entry's data, header or folder let it down.
struct EntryFailure {
  ProblemKind kind;
  std::string detail;
};

// One reader serves entry after entry, keeping its buffers and its decompressor.
class EntryReader {
 public:
  explicit EntryReader(ArchiveFile& archive);
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Where the local header is read, with as much of the data as fits: Open takes the data
  // that came with it from here rather than reading it again.
  std::vector<uint8_t>& input() { return input_; }

  // Starts on the data of `e`, `dataOffset` bytes after its local header, of which the first
  // `buffered` bytes from the header's start are in input().
  void Open(const Entry& e, uint64_t dataOffset, size_t buffered);

  // The next piece of data, valid until the next call; false once there is no more, with
  // failure() saying whether the data was what the central record declares.
  bool Next(const uint8_t** data, size_t* size);
  const std::optional<EntryFailure>& failure() const { return failure_; }

 private:
  bool Refill();
  bool NextStored(const uint8_t** data, size_t* size);
  bool NextInflated(const uint8_t** data, size_t* size);
  // Counts a piece into the size and CRC; false (and the failure) when it runs past the
  // declared size.
  bool Take(const uint8_t* data, size_t size);
  // At the end of the data: the size and CRC against the central record.
  bool Finish();
  bool Stop(ProblemKind kind, std::string detail);

  ArchiveFile& archive_;
  std::vector<uint8_t> input_;
  std::vector<uint8_t> output_;
  z_stream inflater_{};
  bool inflaterReady_ = false;

  const Entry* entry_ = nullptr;
  size_t bufferedStart_ = 0;  // where the data in input() starts
  size_t buffered_ = 0;       // how much of it there is
  uint64_t nextRead_ = 0;     // where the rest starts in the archive
  uint64_t unread_ = 0;
  uint32_t crc_ = 0;
  uint64_t taken_ = 0;
  bool done_ = false;
  int status_ = Z_OK;           // of the last inflate call
  bool statusPending_ = false;  // until the output of that call has been taken
  std::optional<EntryFailure> failure_;
};

}  // namespace unzip
