/*
 * Implements the cursor's out-of-line reads and its failure messages. Everything that takes bytes
 * goes through need(), which checks the bounds before it moves the position, so a read that does
 * not fit leaves the cursor where it was.
 */
#include "ziz/save/fos/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ziz/base/windows_1252.hpp"
#include "ziz/save/reservable.hpp"

namespace ziz::save {

// Here n is the size asked for, not the shortfall: 4 bytes wanted with 2 left reports 4.
std::unexpected<Error> FosReader::past_end(std::uint64_t n) const {
  return fail("{} bytes past the end at {}", n, pos_);
}

std::unexpected<Error> FosReader::not_separator() {
  // Past the end, the read of the separator's byte is what fails; a byte
  // that is not '|' has been read.
  if (pos_ >= bytes_.size()) return past_end(1);
  const std::size_t at = pos_++;
  return fail("expected | at {}, found {:#04x}", at, bytes_[at]);
}

Result<double> FosReader::read_f64() {
  const std::uint8_t* p = ZIZ_TRY(need(8));
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return std::bit_cast<double>(v);
}

// The result is a view into the cursor's bytes, not a copy, and must not outlive them.
Result<ByteSpan> FosReader::take_bytes(std::uint64_t n) {
  const std::uint8_t* p = ZIZ_TRY(need(n));
  return ByteSpan(p, static_cast<std::size_t>(n));
}

Result<std::string> FosReader::read_string(bool trailing) {
  const std::uint16_t n = ZIZ_TRY(read_u16());
  ZIZ_TRY(expect_separator());
  const ByteSpan text = ZIZ_TRY(take_bytes(n));
  if (trailing && n > 0) ZIZ_TRY(expect_separator());
  return decode_windows_1252(text);
}

Result<std::uint32_t> FosReader::read_vsval() {
  if (at_end()) return fail("1 bytes past the end at {}", pos_);
  // Only a peek: the wider reads below take this byte again, since its low two bits are the width
  // and the rest belong to the value. Bytes 01 01 read as 0x0101 >> 2 = 64.
  const std::uint8_t first = bytes_[pos_];
  switch (first & 3) {
    case 0:
      ++pos_;
      return first >> 2;
    case 1:
      return ZIZ_TRY(read_u16()) >> 2;
    case 2:
      return ZIZ_TRY(read_u32()) >> 2;
    default:
      return fail("bad vsval at {}", pos_);
  }
}

Result<std::vector<std::uint32_t>> FosReader::read_u32_array(std::uint64_t n) {
  // Dividing what is left avoids a product n * 4 that could overflow. With 10 bytes left, 2 values
  // fit, and asking for 3 fails 8 bytes on.
  const std::uint64_t whole = remaining() / 4;
  if (n > whole) return fail("4 bytes past the end at {}", pos_ + whole * 4);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n));
  for (auto& v : out) v = ZIZ_TRY(read_u32());
  return out;
}

std::size_t FosReader::reservable(std::uint64_t count, std::size_t min_size, std::size_t cap) const {
  return reservable_items(count, remaining(), min_size, cap);
}

}  // namespace ziz::save
