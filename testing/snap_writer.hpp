/*
 * Encodes primitive values into a growing byte buffer. Integers wider than a byte are varints,
 * with zigzag for signed ones, while floats and fixed-width values are copied raw. Optionals,
 * lists and maps add a presence byte or a count and call back into the same writer for their
 * contents, which is how larger record writers nest. Most methods return the writer so that calls
 * can be chained in byte order.
 */
#pragma once
// Writer of "game.snap" primitives, mirroring ziz/snap/reader.hpp one to one.
// Record and part writers build on it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/bytes.hpp"

namespace ziz::testing {

// A hash map's entries in key order, so that equal maps give equal bytes
// whatever order the table keeps them in.
template <class Map>
std::vector<const typename Map::value_type*> key_order(const Map& m) {
  // Holds pointers to avoid copying entries, so the map must outlive the result and must not
  // change while it is used.
  std::vector<const typename Map::value_type*> out;
  out.reserve(m.size());
  for (const auto& e : m) out.push_back(&e);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

// Owns the output buffer and appends to it; nothing already written is altered, so a count must be
// known before its elements are written.
class SnapWriter {
 public:
  SnapWriter& varint(std::uint64_t v) {
    // Emits seven bits at a time, lowest first, with the top bit set while more follow. 300
    // becomes AC 02, and zero skips the loop and is one 00 byte.
    while (v >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  SnapWriter& zigzag(std::int64_t v) {
    // Folds the sign into the lowest bit so that small negatives stay short: -3 becomes 5 and 3
    // becomes 6. The cast to unsigned comes before the shift to avoid signed overflow, and v >> 63
    // is all ones for a negative value.
    return varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  SnapWriter& u8(std::uint8_t v) { return raw(&v, 1); }
  SnapWriter& boolean(bool v) { return u8(v ? 1 : 0); }
  SnapWriter& u16(std::uint16_t v) { return varint(v); }
  SnapWriter& u32(std::uint32_t v) { return varint(v); }
  SnapWriter& u64(std::uint64_t v) { return varint(v); }
  SnapWriter& i16(std::int16_t v) { return zigzag(v); }
  SnapWriter& i32(std::int32_t v) { return zigzag(v); }
  SnapWriter& i64(std::int64_t v) { return zigzag(v); }
  // Copies the float's bytes in the host's order, so the output is little-endian only on a
  // little-endian machine. The fixed-width writers share this.
  SnapWriter& f32(float v) { return raw(&v, 4); }
  SnapWriter& fixed32(std::uint32_t v) { return raw(&v, 4); }
  SnapWriter& fixed64(std::uint64_t v) { return raw(&v, 8); }
  SnapWriter& string(std::string_view s) {
    varint(s.size());
    return raw(s.data(), s.size());
  }
  // Reads four bytes without checking the length, so the view must hold at least four characters.
  SnapWriter& signature(std::string_view four) { return raw(four.data(), 4); }
  // Writes no length, so the reader must know the size; use string or list where it varies.
  SnapWriter& bytes(std::span<const std::uint8_t> b) { return raw(b.data(), b.size()); }
  template <std::size_t N>
  SnapWriter& bytes(const std::array<std::uint8_t, N>& b) {
    return raw(b.data(), N);
  }
  SnapWriter& floats3(const std::array<float, 3>& v) { return f32(v[0]).f32(v[1]).f32(v[2]); }
  // A presence byte; the caller writes the value after `present(true)`.
  SnapWriter& present(bool p) { return u8(p ? 1 : 0); }
  // Enumerations and list counts.
  SnapWriter& variant(std::uint64_t index) { return varint(index); }
  SnapWriter& count(std::uint64_t n) { return varint(n); }

  template <class T, class F>
  SnapWriter& opt(const std::optional<T>& v, F&& write) {
    present(v.has_value());
    // The callback runs just for a present value, so an absent one costs a single 00 byte.
    if (v) write(*this, *v);
    return *this;
  }
  template <class T, class F>
  SnapWriter& list(const std::vector<T>& v, F&& write) {
    count(v.size());
    for (const T& e : v) write(*this, e);
    return *this;
  }
  // An ordered map (`std::map` or a flat one), in its key order.
  template <class M, class FK, class FV>
  SnapWriter& map(const M& m, FK&& write_key, FV&& write_value) {
    // Entries follow in iteration order with no sorting, so passing a hash map here would make the
    // bytes depend on its table.
    count(m.size());
    for (const auto& [k, v] : m) {
      write_key(*this, k);
      write_value(*this, v);
    }
    return *this;
  }

  SnapWriter& opt_string(const std::optional<std::string>& v) {
    return opt(v, [](SnapWriter& w, const std::string& s) { w.string(s); });
  }
  SnapWriter& opt_u32(const std::optional<std::uint32_t>& v) {
    return opt(v, [](SnapWriter& w, std::uint32_t x) { w.u32(x); });
  }
  SnapWriter& opt_i32(const std::optional<std::int32_t>& v) {
    return opt(v, [](SnapWriter& w, std::int32_t x) { w.i32(x); });
  }
  SnapWriter& opt_f32(const std::optional<float>& v) {
    return opt(v, [](SnapWriter& w, float x) { w.f32(x); });
  }

  // Two ordered maps: text to u64, text to a list of texts.
  SnapWriter& text_map_pair(const std::map<std::string, std::uint64_t>& values,
                            const std::map<std::string, std::vector<std::string>>& lists) {
    map(values, [](SnapWriter& w, const std::string& k) { w.string(k); },
        [](SnapWriter& w, std::uint64_t v) { w.varint(v); });
    map(lists, [](SnapWriter& w, const std::string& k) { w.string(k); },
        [](SnapWriter& w, const std::vector<std::string>& l) {
          w.list(l, [](SnapWriter& ww, const std::string& s) { ww.string(s); });
        });
    return *this;
  }

  std::size_t size() const { return out_.size(); }
  const Bytes& data() const& { return out_; }
  // Moves the buffer out without copying. Call it last: the writer's contents are unspecified
  // afterwards.
  Bytes take() { return std::move(out_); }

 private:
  SnapWriter& raw(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
    return *this;
  }
  Bytes out_;
};

}  // namespace ziz::testing
