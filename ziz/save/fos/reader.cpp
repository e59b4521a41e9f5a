#include "ziz/save/fos/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ziz/base/windows_1252.hpp"

namespace ziz::save {

Result<const std::uint8_t*> FosReader::need(std::uint64_t n) {
  if (n > remaining()) return fail("{} bytes past the end at {}", n, pos_);
  const std::uint8_t* p = bytes_.data() + pos_;
  pos_ += static_cast<std::size_t>(n);
  return p;
}

Result<std::uint8_t> FosReader::read_u8() { return *ZIZ_TRY(need(1)); }

Result<std::uint16_t> FosReader::read_u16() {
  const std::uint8_t* p = ZIZ_TRY(need(2));
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

Result<std::uint32_t> FosReader::read_u32() {
  const std::uint8_t* p = ZIZ_TRY(need(4));
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

Result<float> FosReader::read_f32() { return std::bit_cast<float>(ZIZ_TRY(read_u32())); }

Result<double> FosReader::read_f64() {
  const std::uint8_t* p = ZIZ_TRY(need(8));
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return std::bit_cast<double>(v);
}

Result<PackedRefId> FosReader::read_ref_id() {
  const std::uint8_t* p = ZIZ_TRY(need(3));
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

Result<ByteSpan> FosReader::take_bytes(std::uint64_t n) {
  const std::uint8_t* p = ZIZ_TRY(need(n));
  return ByteSpan(p, static_cast<std::size_t>(n));
}

Result<void> FosReader::skip(std::uint64_t n) {
  ZIZ_TRY(need(n));
  return {};
}

Result<void> FosReader::expect_separator() {
  const std::size_t at = pos_;
  const std::uint8_t b = ZIZ_TRY(read_u8());
  if (b != '|') return fail("expected | at {}, found {:#04x}", at, b);
  return {};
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
  const std::uint64_t whole = remaining() / 4;
  if (n > whole) return fail("4 bytes past the end at {}", pos_ + whole * 4);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n));
  for (auto& v : out) v = ZIZ_TRY(read_u32());
  return out;
}

std::size_t FosReader::reservable(std::uint64_t count, std::size_t min_size, std::size_t cap) const {
  const std::uint64_t fit = remaining() / std::max<std::size_t>(min_size, 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>({count, fit, cap}));
}

}  // namespace ziz::save
