#include "unzip/EntryReader.h"

#include <algorithm>
#include <new>

#include "unzip/Crc32.h"
#include "unzip/Format.h"

namespace unzip {
namespace {

// Big enough that a typical small entry, header and all, arrives in one read and leaves in
// one write; large entries stream through in few system calls.
constexpr size_t kInputBufferSize = 512 * 1024;
constexpr size_t kOutputBufferSize = 1024 * 1024;

}  // namespace

EntryReader::EntryReader(ArchiveFile& archive)
    : archive_(archive), input_(kInputBufferSize), output_(kOutputBufferSize) {}

EntryReader::~EntryReader() {
  if (inflaterReady_) inflateEnd(&inflater_);
}

void EntryReader::Open(const Entry& e, uint64_t dataOffset, size_t buffered) {
  entry_ = &e;
  bufferedStart_ = static_cast<size_t>(std::min<uint64_t>(dataOffset, buffered));
  buffered_ = static_cast<size_t>(std::min<uint64_t>(buffered - bufferedStart_, e.compressedSize));
  nextRead_ = e.localOffset + dataOffset + buffered_;
  unread_ = e.compressedSize - buffered_;
  crc_ = 0;
  taken_ = 0;
  done_ = false;
  statusPending_ = false;
  failure_.reset();
  if (e.method == format::kMethodStored) return;
  if (!inflaterReady_) {
    if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    inflaterReady_ = true;
  } else {
    inflateReset(&inflater_);
  }
  inflater_.next_in = input_.data() + bufferedStart_;
  inflater_.avail_in = static_cast<uInt>(buffered_);
}

bool EntryReader::Next(const uint8_t** data, size_t* size) {
  if (done_) return false;
  return entry_->method == format::kMethodStored ? NextStored(data, size)
                                                 : NextInflated(data, size);
}

bool EntryReader::NextStored(const uint8_t** data, size_t* size) {
  while (buffered_ == 0) {
    if (unread_ == 0) return Finish();
    if (!Refill()) return false;
  }
  *data = input_.data() + bufferedStart_;
  *size = buffered_;
  buffered_ = 0;
  return Take(*data, *size);
}

bool EntryReader::NextInflated(const uint8_t** data, size_t* size) {
  while (true) {
    // What the call before said, once its output has been taken: output that comes with an
    // error is still the entry's data up to there.
    if (statusPending_) {
      statusPending_ = false;
      if (status_ == Z_STREAM_END) return Finish();
      if (status_ == Z_BUF_ERROR && inflater_.avail_in == 0 && unread_ == 0) {
        return Stop(ProblemKind::CorruptData, "compressed data ends early");
      }
      if (status_ != Z_OK && status_ != Z_BUF_ERROR) {
        return Stop(ProblemKind::CorruptData,
                    inflater_.msg != nullptr ? inflater_.msg : "invalid compressed data");
      }
    }
    if (inflater_.avail_in == 0 && unread_ != 0) {
      if (!Refill()) return false;
      inflater_.next_in = input_.data();
      inflater_.avail_in = static_cast<uInt>(buffered_);
    }
    inflater_.next_out = output_.data();
    inflater_.avail_out = static_cast<uInt>(output_.size());
    status_ = inflate(&inflater_, Z_NO_FLUSH);
    statusPending_ = true;
    size_t produced = output_.size() - inflater_.avail_out;
    if (produced != 0) {
      *data = output_.data();
      *size = produced;
      return Take(*data, *size);
    }
  }
}

bool EntryReader::Refill() {
  std::string error;
  size_t want = static_cast<size_t>(std::min<uint64_t>(unread_, input_.size()));
  std::optional<size_t> n = archive_.ReadAt(nextRead_, input_.data(), want, &error);
  if (!n || *n != want) {
    return Stop(ProblemKind::ReadFailed, n ? "archive ends inside the entry" : error);
  }
  nextRead_ += want;
  unread_ -= want;
  bufferedStart_ = 0;
  buffered_ = want;
  return true;
}

bool EntryReader::Take(const uint8_t* data, size_t size) {
  if (size > entry_->size - taken_) {
    return Stop(ProblemKind::TooLong, "more data than the declared size");
  }
  crc_ = Crc32(crc_, data, size);
  taken_ += size;
  return true;
}

bool EntryReader::Finish() {
  done_ = true;
  if (taken_ != entry_->size) {
    failure_ = EntryFailure{ProblemKind::SizeMismatch, std::to_string(taken_) +
                                                           " bytes instead of " +
                                                           std::to_string(entry_->size)};
  } else if (crc_ != entry_->crc32) {
    failure_ = EntryFailure{ProblemKind::CrcMismatch, {}};
  }
  return false;
}

bool EntryReader::Stop(ProblemKind kind, std::string detail) {
  done_ = true;
  failure_ = EntryFailure{kind, std::move(detail)};
  return false;
}

}  // namespace unzip
