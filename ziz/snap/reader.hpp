#pragma once
// The byte stream of "game.snap": one flat run of values with no header,
// tags, lengths or alignment, read through a single refilled buffer.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/result.hpp"

namespace ziz::snap {

// Where the reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `out.size()` bytes; 0 means the data has ended. An error's
  // text is shown to the user as it stands.
  virtual Result<std::size_t> read(std::span<std::uint8_t> out) = 0;
  // How many bytes the source can still deliver at most, when it knows; only
  // the size of reservations depends on it.
  virtual std::optional<std::uint64_t> remaining() const { return std::nullopt; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Result<std::size_t> read(std::span<std::uint8_t> out) override;
  std::optional<std::uint64_t> remaining() const override { return bytes_.size() - pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class FileSource final : public ByteSource {
 public:
  // Takes ownership of the open file.
  explicit FileSource(std::FILE* file);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  static Result<std::unique_ptr<FileSource>> open(const std::filesystem::path& path);
  Result<std::size_t> read(std::span<std::uint8_t> out) override;
  std::optional<std::uint64_t> remaining() const override { return remaining_; }

 private:
  std::FILE* file_;
  std::optional<std::uint64_t> remaining_;  // unknown for a stream that cannot seek
};

using ByteView = std::span<const std::uint8_t>;

class SnapReader {
 public:
  static constexpr std::size_t BLOCK = 65536;

  explicit SnapReader(ByteSource& source);
  explicit SnapReader(std::unique_ptr<ByteSource> source);
  SnapReader(const SnapReader&) = delete;
  SnapReader& operator=(const SnapReader&) = delete;

  // Exactly `n` bytes, valid until the next call on this reader.
  Result<ByteView> read_bytes(std::size_t n) {
    if (filled_ - cursor_ >= n) [[likely]] {
      ByteView out(buffer_.data() + cursor_, n);
      cursor_ += n;
      return out;
    }
    return refill_and_read(n);
  }

  // One byte; the common case never leaves the buffer.
  Result<std::uint8_t> read_byte() {
    if (cursor_ < filled_) [[likely]]
      return buffer_[cursor_++];
    auto b = ZIZ_TRY(refill_and_read(1));
    return b[0];
  }

  // Stream offset of the next byte.
  std::uint64_t consumed() const { return buffer_offset_ + cursor_; }

  // At most this many bytes can still be read (UINT64_MAX when the source
  // cannot tell).
  std::uint64_t max_remaining() const {
    const auto rest = source_->remaining();
    return rest ? (filled_ - cursor_) + *rest : UINT64_MAX;
  }

  // The bytes already buffered past the cursor, for decoders that take a
  // value straight from the buffer when it holds the whole value; `skip`
  // hands out `n` of them (n <= buffered().size()).
  ByteView buffered() const { return ByteView(buffer_.data() + cursor_, filled_ - cursor_); }
  void skip(std::size_t n) { cursor_ += n; }
  // Buffers at least `n` bytes past the cursor, fewer only where the data
  // ends first: a decoder taking values from `buffered()` tops the buffer up
  // before it runs short, rather than reading the value at a block's end
  // field by field.
  Result<void> fill(std::size_t n) {
    if (filled_ - cursor_ >= n) return {};
    return top_up(n);
  }

  // Succeeds only when the data ends here: "bytes left over after {}".
  Result<void> expect_end();

 private:
  Result<ByteView> refill_and_read(std::size_t n);
  // Moves the unread bytes to the buffer's front and reads until `n` are
  // buffered or the data ends.
  Result<void> top_up(std::size_t n);

  std::unique_ptr<ByteSource> owned_;
  ByteSource* source_;
  std::vector<std::uint8_t> buffer_;
  std::size_t filled_ = 0;
  std::size_t cursor_ = 0;
  // The stream offset of the buffer's first byte: the offset of the cursor
  // is counted from it, so that a read moves the cursor alone.
  std::uint64_t buffer_offset_ = 0;
};

// Preallocation cap of every list, map and set, whatever its stored count.
inline constexpr std::uint64_t PREALLOC_CAP = 1'048'576;
inline std::size_t capped(std::uint64_t count) {
  return static_cast<std::size_t>(std::min(count, PREALLOC_CAP));
}
// Every element takes at least one byte, so a count beyond what the stream
// still holds reserves no more than that; reading on still ends in the
// end-of-data error of the element that runs out.
inline std::size_t capped(const SnapReader& r, std::uint64_t count) {
  if (count <= r.buffered().size()) return capped(count);  // no need to ask the source
  return capped(std::min(count, r.max_remaining()));
}
// Nor does a reservation take more than PREALLOC_BYTES, however large each
// element is: a few stored bytes may claim a million scripts of hundreds of
// bytes each. Past it the container grows as its elements are read. A table
// that reserves an index beside its entries says what an entry takes.
inline constexpr std::size_t PREALLOC_BYTES = std::size_t{32} << 20;
template <class C>
constexpr std::size_t reserved_bytes_an_element() {
  if constexpr (requires { C::RESERVED_BYTES_AN_ENTRY; }) return C::RESERVED_BYTES_AN_ENTRY;
  else return sizeof(typename C::value_type);
}
template <class C>
void reserve_capped(C& c, std::size_t count) {
  c.reserve(std::min(count, PREALLOC_BYTES / reserved_bytes_an_element<C>()));
}
template <class C>
void reserve_capped(C& c, const SnapReader& r, std::uint64_t count) {
  reserve_capped(c, capped(r, count));
}

// Lists inside a recursive value (the script IR, the plugin schema's type
// definitions) nest, and each open list keeps its reservation while the
// lists inside it are read: sixty levels claiming a million entries each
// would hold gigabytes before the data runs out. Such a list reserves this
// little and grows as its elements actually arrive.
inline constexpr std::uint64_t NESTED_LIST_RESERVE = 64;
template <class C>
void reserve_nested(C& c, std::uint64_t count) {
  c.reserve(static_cast<std::size_t>(std::min(count, NESTED_LIST_RESERVE)));
}

using SharedText = std::shared_ptr<const std::string>;
using Signature = std::array<std::uint8_t, 4>;

// Primitives.
// Varints, floats and 32-bit values are inline: they are most of what the
// parts read, and a one-byte varint should cost a compare.
Result<std::uint64_t> read_varint_slow(SnapReader& r);
// A varint that ends within the five bytes at `p` (all five readable): its
// value and its length; length 0 when it runs on past them.
struct ShortVarint {
  std::uint64_t value;
  std::size_t length;
};
inline ShortVarint decode_short_varint(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    value |= static_cast<std::uint64_t>(p[i] & 0x7F) << (7 * i);
    if (p[i] < 0x80) return {value, i + 1};
  }
  return {value, 0};
}
inline Result<std::uint64_t> read_varint(SnapReader& r) {
  const ByteView buf = r.buffered();
  if (!buf.empty() && buf[0] < 0x80) [[likely]] {
    r.skip(1);
    return buf[0];
  }
  // Form ids take four bytes: up to five are decoded here when buffered;
  // anything longer, or shorter data, takes the careful path.
  if (buf.size() >= 5) [[likely]] {
    if (const ShortVarint v = decode_short_varint(buf.data()); v.length != 0) {
      r.skip(v.length);
      return v.value;
    }
  }
  return read_varint_slow(r);
}
inline Result<std::uint8_t> read_u8(SnapReader& r) { return r.read_byte(); }
inline Result<bool> read_bool(SnapReader& r) { return ZIZ_TRY(r.read_byte()) != 0; }
inline Result<std::uint32_t> read_fixed32(SnapReader& r) {
  std::uint32_t v;
  if (const ByteView buf = r.buffered(); buf.size() >= 4) [[likely]] {
    std::memcpy(&v, buf.data(), 4);
    r.skip(4);
    return v;
  }
  auto b = ZIZ_TRY(r.read_bytes(4));
  std::memcpy(&v, b.data(), 4);
  return v;
}
inline Result<float> read_f32(SnapReader& r) {
  return std::bit_cast<float>(ZIZ_TRY(read_fixed32(r)));
}
Result<std::uint64_t> read_fixed64(SnapReader& r);
Result<std::uint16_t> read_u16(SnapReader& r);
inline Result<std::uint32_t> read_u32(SnapReader& r) {
  const std::uint64_t v = ZIZ_TRY(read_varint(r));
  if (v > 0xFFFFFFFFull) [[unlikely]]
    return fail("out of range for u32");
  return static_cast<std::uint32_t>(v);
}
Result<std::int16_t> read_i16(SnapReader& r);
inline Result<std::int32_t> read_i32(SnapReader& r);
Result<std::int64_t> read_i64(SnapReader& r);
Result<std::string> read_string(SnapReader& r);
// A varint count, then as many u32 (form ids, mostly).
Result<std::vector<std::uint32_t>> read_u32_list(SnapReader& r);
// Up to `want` u32 varints decoded straight from what the reader holds into
// `out`, stopping before the first that needs `read_u32` (a longer or
// out-of-range varint, or too few bytes held); how many it took. Lists are
// read in runs of at most `U32_RUN`.
std::size_t take_buffered_u32s(SnapReader& r, std::uint32_t* out, std::size_t want);
inline constexpr std::size_t U32_RUN = 256;
Result<SharedText> read_shared_text(SnapReader& r);
Result<Signature> read_signature(SnapReader& r);
// N raw bytes taken one at a time, so a shortfall names the first missing byte.
template <std::size_t N>
Result<std::array<std::uint8_t, N>> read_fixed_bytes(SnapReader& r) {
  std::array<std::uint8_t, N> out{};
  if (const ByteView buf = r.buffered(); buf.size() >= N) [[likely]] {
    std::memcpy(out.data(), buf.data(), N);
    r.skip(N);
    return out;
  }
  for (std::size_t i = 0; i < N; ++i) out[i] = ZIZ_TRY(r.read_byte());
  return out;
}

constexpr std::int64_t zigzag_decode(std::uint64_t v) {
  return static_cast<std::int64_t>((v >> 1) ^ (0 - (v & 1)));
}

inline Result<std::int32_t> read_i32(SnapReader& r) {
  const std::int64_t v = zigzag_decode(ZIZ_TRY(read_varint(r)));
  if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
    return fail("out of range for i32");
  return static_cast<std::int32_t>(v);
}

// A reader function as a type of its own: generic readers instantiated with
// `by<read_u32>` call it directly (and can inline it) instead of through a
// pointer shared by every reader of the same signature.
template <auto F>
inline constexpr auto by = [](SnapReader& r, auto&&... more) {
  return F(r, std::forward<decltype(more)>(more)...);
};

// Presence byte: 0 absent, anything else present.
inline Result<bool> read_presence(SnapReader& r) { return ZIZ_TRY(r.read_byte()) != 0; }

// Reads `T` after a presence byte with `read`.
template <class F>
auto read_optional(SnapReader& r, F&& read)
    -> Result<std::optional<typename std::invoke_result_t<F, SnapReader&>::value_type>> {
  using T = typename std::invoke_result_t<F, SnapReader&>::value_type;
  if (!ZIZ_TRY(read_presence(r))) return std::optional<T>{};
  return std::optional<T>(ZIZ_TRY(read(r)));
}

Result<std::optional<std::string>> read_opt_string(SnapReader& r);
Result<std::optional<std::uint8_t>> read_opt_u8(SnapReader& r);
Result<std::optional<bool>> read_opt_bool(SnapReader& r);
Result<std::optional<std::uint16_t>> read_opt_u16(SnapReader& r);
inline Result<std::optional<std::uint32_t>> read_opt_u32(SnapReader& r) {
  return read_optional(r, by<read_u32>);
}
inline Result<std::optional<std::int32_t>> read_opt_i32(SnapReader& r) {
  return read_optional(r, by<read_i32>);
}
Result<std::optional<std::uint64_t>> read_opt_u64(SnapReader& r);
Result<std::optional<std::int64_t>> read_opt_i64(SnapReader& r);
inline Result<std::optional<float>> read_opt_f32(SnapReader& r) {
  return read_optional(r, by<read_f32>);
}
Result<std::optional<std::array<std::uint8_t, 7>>> read_opt_bytes7(SnapReader& r);
Result<std::optional<std::array<std::uint8_t, 14>>> read_opt_bytes14(SnapReader& r);
inline Result<std::array<float, 3>> read_floats3(SnapReader& r) {
  std::array<float, 3> out{};
  if (const ByteView buf = r.buffered(); buf.size() >= 12) [[likely]] {
    std::memcpy(out.data(), buf.data(), 12);
    r.skip(12);
    return out;
  }
  for (float& f : out) f = ZIZ_TRY(read_f32(r));
  return out;
}

// A list: varint count, then the elements.
template <class F>
auto read_list(SnapReader& r, F&& read_elem)
    -> Result<std::vector<typename std::invoke_result_t<F, SnapReader&>::value_type>> {
  using T = typename std::invoke_result_t<F, SnapReader&>::value_type;
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  std::vector<T> out;
  reserve_capped(out, r, count);
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(ZIZ_TRY(read_elem(r)));
  return out;
}

// A hash map: a repeated key keeps the later value.
template <class Map, class FK, class FV>
Result<Map> read_hash_map(SnapReader& r, FK&& read_key, FV&& read_value) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  Map out;
  reserve_capped(out, r, count);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto k = ZIZ_TRY(read_key(r));
    auto v = ZIZ_TRY(read_value(r));
    out.insert_or_assign(std::move(k), std::move(v));
  }
  // Repeated keys leave fewer entries than the count reserved; a table that
  // keeps its reservation gives the rest back, so that what the world holds
  // follows its entries and not what the file claimed.
  if constexpr (requires { out.shrink_to_fit(); }) {
    if (out.size() < count) out.shrink_to_fit();
  }
  return out;
}

// A map ordered by key; a repeated key keeps the later value. Entries that
// come in key order (as the cook tool writes them) are appended at the end
// without a search or an intermediate copy; any other entry is inserted in
// place, which gives the same map as a stable sort keeping the last of equal
// keys.
template <class K, class V, class FK, class FV>
Result<std::map<K, V>> read_ordered_map(SnapReader& r, FK&& read_key, FV&& read_value) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  std::map<K, V> out;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto k = ZIZ_TRY(read_key(r));
    auto v = ZIZ_TRY(read_value(r));
    if (out.empty() || out.rbegin()->first < k)
      out.emplace_hint(out.end(), std::move(k), std::move(v));
    else
      out.insert_or_assign(std::move(k), std::move(v));
  }
  return out;
}

// As `read_ordered_map`, for large records: an entry in key order is read
// straight into its map node by `read_into(r, V&)`, with no copy between.
template <class K, class V, class FK, class FV>
Result<std::map<K, V>> read_ordered_map_in_place(SnapReader& r, FK&& read_key, FV&& read_into) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  std::map<K, V> out;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto k = ZIZ_TRY(read_key(r));
    if (out.empty() || out.rbegin()->first < k) {
      auto it = out.emplace_hint(out.end(), std::piecewise_construct,
                                 std::forward_as_tuple(std::move(k)), std::forward_as_tuple());
      ZIZ_TRY(read_into(r, it->second));
    } else {
      V v{};
      ZIZ_TRY(read_into(r, v));
      out.insert_or_assign(std::move(k), std::move(v));
    }
  }
  return out;
}

// A set ordered by value: sorted, each distinct value once.
template <class F>
auto read_ordered_set(SnapReader& r, F&& read_elem)
    -> Result<std::vector<typename std::invoke_result_t<F, SnapReader&>::value_type>> {
  auto out = ZIZ_TRY(read_list(r, read_elem));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// An enumeration's variant index: "<Type>: no variant {}" past the last.
Result<std::uint64_t> read_variant(SnapReader& r, std::string_view type_name,
                                   std::uint64_t variant_count);

Result<HashMap<std::string, std::uint32_t>> read_text_u32_map(SnapReader& r);

struct TextMapPair {
  std::map<std::string, std::uint64_t> values;
  std::map<std::string, std::vector<std::string>> lists;
  friend bool operator==(const TextMapPair&, const TextMapPair&) = default;
};
Result<TextMapPair> read_text_map_pair(SnapReader& r);

}  // namespace ziz::snap
