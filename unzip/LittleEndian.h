#pragma once
// A bounds-checked little-endian reader over a byte span. Reading past the end sets a sticky
// failure and yields zeros, so a parser reads a whole record and tests ok() once.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace unzip {

class LittleEndian {
 public:
  LittleEndian(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  uint64_t U64() { return Take(8); }

  // The next n bytes as a view, or an empty view (and failure) when fewer remain.
  std::string_view Bytes(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return {};
    }
    std::string_view view(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return view;
  }
  void Skip(size_t n) { Bytes(n); }

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

 private:
  uint64_t Take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return value;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace unzip
