/*
 * Appends integers, floats, text and raw bytes to one growing vector in little-endian order. The
 * writers return the writer itself, so calls chain, and they end in the same raw append. For a
 * size known only later, note size(), write a placeholder of the right width, and overwrite it at
 * that offset with a patch call once the size is known.
 */
#pragma once
// Little-endian byte builder that the format writers build on.

#include <cstdint>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::testing {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
 public:
  ByteWriter& u8(std::uint8_t v) { return raw(&v, 1); }
  ByteWriter& u16(std::uint16_t v) { return le(v); }
  ByteWriter& u32(std::uint32_t v) { return le(v); }
  ByteWriter& u64(std::uint64_t v) { return le(v); }
  ByteWriter& i8(std::int8_t v) { return le(v); }
  ByteWriter& i16(std::int16_t v) { return le(v); }
  ByteWriter& i32(std::int32_t v) { return le(v); }
  ByteWriter& i64(std::int64_t v) { return le(v); }
  ByteWriter& f32(float v) { return le(v); }
  ByteWriter& f64(double v) { return le(v); }
  // Four characters, first character lowest (a record or subrecord signature).
  ByteWriter& sig(std::string_view four) { return raw(four.data(), four.size()); }
  ByteWriter& bytes(std::span<const std::uint8_t> b) { return raw(b.data(), b.size()); }
  ByteWriter& text(std::string_view s) { return raw(s.data(), s.size()); }
  // Text followed by a NUL byte.
  ByteWriter& zstring(std::string_view s) { return text(s).u8(0); }
  ByteWriter& fill(std::size_t n, std::uint8_t v = 0) {
    out_.insert(out_.end(), n, v);
    return *this;
  }
  // Overwrites a u32 written earlier (a size known only later).
  void patch_u32(std::size_t at, std::uint32_t v) { std::memcpy(out_.data() + at, &v, 4); }
  // The copy is unchecked and does not grow the buffer, so at + 2 must not pass size().
  void patch_u16(std::size_t at, std::uint16_t v) { std::memcpy(out_.data() + at, &v, 2); }

  std::size_t size() const { return out_.size(); }
  const Bytes& data() const& { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  // Copies the value as it lies in memory, which is little-endian only because the assertion stops
  // the build elsewhere: u16(0x1234) appends 34 then 12.
  template <class T>
  ByteWriter& le(T v) {
    static_assert(std::endian::native == std::endian::little);
    return raw(&v, sizeof v);
  }
  ByteWriter& raw(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
    return *this;
  }
  Bytes out_;
};

inline Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace ziz::testing
