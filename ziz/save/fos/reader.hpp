#pragma once
// The bounded cursor every .fos reader reads through, and the save's
// primitives: little-endian numbers, '|' separators, counted texts, vsvals
// and the three-byte RefIds.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/result.hpp"

namespace ziz::save {

using ByteSpan = std::span<const std::uint8_t>;

// A RefId as read: b0 | b1 << 8 | b2 << 16, in file order b0 b1 b2.
using PackedRefId = std::uint32_t;

constexpr std::uint8_t ref_id_kind(PackedRefId ref) { return static_cast<std::uint8_t>((ref & 0xFF) >> 6); }
// The 22-bit value, stored big-endian in the three bytes.
constexpr std::uint32_t ref_id_value(PackedRefId ref) {
  return ((ref & 0x3F) << 16) | (((ref >> 8) & 0xFF) << 8) | ((ref >> 16) & 0xFF);
}

class FosReader {
 public:
  explicit FosReader(ByteSpan bytes, std::size_t position = 0) : bytes_(bytes), pos_(position) {}

  std::size_t position() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  // Bytes from the position to the end; 0 when the position lies past it.
  std::size_t remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
  bool at_end() const { return remaining() == 0; }
  // Any position, even past the end: reads there fail.
  void seek(std::size_t position) { pos_ = position; }
  ByteSpan bytes() const { return bytes_; }

  // The fixed-size reads are in line, their failures not: a body is read a
  // field at a time, and a result handed back from a call goes through the
  // stack.
  Result<std::uint8_t> read_u8() { return *ZIZ_TRY(need(1)); }
  Result<std::uint16_t> read_u16() {
    const std::uint8_t* p = ZIZ_TRY(need(2));
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  Result<std::uint32_t> read_u32() {
    const std::uint8_t* p = ZIZ_TRY(need(4));
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
  Result<float> read_f32() { return std::bit_cast<float>(ZIZ_TRY(read_u32())); }
  Result<double> read_f64();
  Result<PackedRefId> read_ref_id() {
    const std::uint8_t* p = ZIZ_TRY(need(3));
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  }
  Result<ByteSpan> take_bytes(std::uint64_t n);
  Result<void> skip(std::uint64_t n) {
    ZIZ_TRY(need(n));
    return {};
  }
  Result<void> expect_separator() {
    if (pos_ < bytes_.size() && bytes_[pos_] == '|') {
      ++pos_;
      return {};
    }
    return not_separator();
  }
  // u16 length, '|', the windows-1252 bytes, and a '|' after them when
  // `trailing` is set and the text is not empty.
  Result<std::string> read_string(bool trailing);
  Result<std::uint32_t> read_vsval();
  // `n` u32 values; a count the bytes cannot hold fails where the first
  // missing value would start, before anything is reserved.
  Result<std::vector<std::uint32_t>> read_u32_array(std::uint64_t n);

  // Room to reserve for `count` items of at least `min_size` bytes each,
  // never more than `cap` nor than the remaining bytes can hold.
  std::size_t reservable(std::uint64_t count, std::size_t min_size, std::size_t cap) const;

 private:
  Result<const std::uint8_t*> need(std::uint64_t n) {
    if (n > remaining()) return past_end(n);
    // Nothing taken at a position past the end still points into the bytes
    // (at their end); a read of n > 0 bytes lies within them already.
    const std::uint8_t* p = bytes_.data() + std::min(pos_, bytes_.size());
    pos_ += static_cast<std::size_t>(n);
    return p;
  }
  std::unexpected<Error> past_end(std::uint64_t n) const;
  std::unexpected<Error> not_separator();

  ByteSpan bytes_;
  std::size_t pos_;
};

}  // namespace ziz::save
