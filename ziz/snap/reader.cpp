#include "ziz/snap/reader.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include "ziz/base/windows_1252.hpp"

namespace ziz::snap {

Result<std::size_t> MemorySource::read(std::span<std::uint8_t> out) {
  const std::size_t n = std::min(out.size(), bytes_.size() - pos_);
  if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

FileSource::FileSource(std::FILE* file) : file_(file) {
  // The size of a regular file, less where it stands.
  const long at = std::ftell(file_);
  if (at >= 0 && std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    if (end >= at) remaining_ = static_cast<std::uint64_t>(end - at);
    if (std::fseek(file_, at, SEEK_SET) != 0) remaining_.reset();
  }
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

Result<std::unique_ptr<FileSource>> FileSource::open(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (f == nullptr) return fail("{}", std::strerror(errno));
  return std::make_unique<FileSource>(f);
}

Result<std::size_t> FileSource::read(std::span<std::uint8_t> out) {
  const std::size_t n = std::fread(out.data(), 1, out.size(), file_);
  if (n == 0 && std::ferror(file_)) return fail("{}", std::strerror(errno));
  // A file that grew since it was measured: the bound is gone.
  if (remaining_) remaining_ = *remaining_ >= n ? std::optional(*remaining_ - n) : std::nullopt;
  return n;
}

SnapReader::SnapReader(ByteSource& source) : source_(&source) { buffer_.reserve(BLOCK); }

SnapReader::SnapReader(std::unique_ptr<ByteSource> source)
    : owned_(std::move(source)), source_(owned_.get()) {
  buffer_.reserve(BLOCK);
}

Result<ByteView> SnapReader::refill_and_read(std::size_t n) {
  ZIZ_TRY(top_up(n));
  if (filled_ < n) return fail("{} bytes past the end at {}", n, consumed());
  cursor_ = n;
  return ByteView(buffer_.data(), n);
}

Result<void> SnapReader::top_up(std::size_t n) {
  const std::size_t tail = filled_ - cursor_;
  if (cursor_ > 0 && tail > 0) std::memmove(buffer_.data(), buffer_.data() + cursor_, tail);
  buffer_offset_ += cursor_;
  filled_ = tail;
  cursor_ = 0;
  while (filled_ < n) {
    // Ask for at least a block, but grow by no more than what is buffered
    // already: a huge length then costs memory only as the file backs it,
    // and still ends in the same end-of-data error.
    std::size_t want = std::max(n - filled_, BLOCK);
    want = std::min(want, std::max(BLOCK, filled_));
    if (buffer_.size() < filled_ + want) buffer_.resize(filled_ + want);
    auto got = source_->read(std::span<std::uint8_t>(buffer_.data() + filled_, want));
    if (!got) return std::unexpected(std::move(got).error());
    if (*got == 0) return {};
    filled_ += *got;
  }
  return {};
}

Result<void> SnapReader::expect_end() {
  if (cursor_ < filled_) return fail("bytes left over after {}", consumed());
  std::uint8_t probe = 0;
  auto got = source_->read(std::span<std::uint8_t>(&probe, 1));
  if (!got || *got != 0) return fail("bytes left over after {}", consumed());
  return {};
}

Result<std::uint64_t> read_varint_slow(SnapReader& r) {
  // With eleven bytes buffered the end of data cannot fall inside the varint:
  // decode in place.
  if (const ByteView buf = r.buffered(); buf.size() >= 11) [[likely]] {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      value |= static_cast<std::uint64_t>(buf[i] & 0x7F) << (7 * i);
      if ((buf[i] & 0x80) == 0) {
        r.skip(i + 1);
        return value;
      }
    }
    r.skip(11);
    return fail("varint too long");
  }
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t b = ZIZ_TRY(r.read_byte());
    value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) return value;
  }
  // A tenth byte with its continuation bit set: the eleventh is taken, then refused.
  ZIZ_TRY(r.read_byte());
  return fail("varint too long");
}

Result<std::uint64_t> read_fixed64(SnapReader& r) {
  auto b = ZIZ_TRY(r.read_bytes(8));
  std::uint64_t v;
  std::memcpy(&v, b.data(), 8);
  return v;
}

Result<std::uint16_t> read_u16(SnapReader& r) {
  const std::uint64_t v = ZIZ_TRY(read_varint(r));
  if (v > 0xFFFF) return fail("out of range for u16");
  return static_cast<std::uint16_t>(v);
}

Result<std::int16_t> read_i16(SnapReader& r) {
  const std::int64_t v = zigzag_decode(ZIZ_TRY(read_varint(r)));
  if (v < INT16_MIN || v > INT16_MAX) return fail("out of range for i16");
  return static_cast<std::int16_t>(v);
}

Result<std::int64_t> read_i64(SnapReader& r) { return zigzag_decode(ZIZ_TRY(read_varint(r))); }

Result<std::string> read_string(SnapReader& r) {
  const std::uint64_t len = ZIZ_TRY(read_varint(r));
  if (len == 0) return std::string();
  if (len > SIZE_MAX) return fail("{} bytes past the end at {}", len, r.consumed());
  auto bytes = ZIZ_TRY(r.read_bytes(static_cast<std::size_t>(len)));
  std::string out(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_valid_utf8(out)) return fail("bad UTF-8");
  return out;
}

std::size_t take_buffered_u32s(SnapReader& r, std::uint32_t* out, std::size_t want) {
  // Straight from the buffer while it holds the longest u32 varint. `out`
  // and the buffer are plain locals: a byte read may alias any store, so a
  // list end kept in memory would go back to memory at every value.
  const ByteView buf = r.buffered();
  const std::uint8_t* const bytes = buf.data();
  const std::size_t size = buf.size();
  std::size_t n = 0;
  std::size_t at = 0;
  while (n < want && size - at >= 5) {
    const ShortVarint v = decode_short_varint(bytes + at);
    if (v.length == 0 || v.value > 0xFFFFFFFFull) break;
    out[n++] = static_cast<std::uint32_t>(v.value);
    at += v.length;
  }
  r.skip(at);
  return n;
}

Result<std::vector<std::uint32_t>> read_u32_list(SnapReader& r) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  std::vector<std::uint32_t> out;
  reserve_capped(out, r, count);
  while (out.size() < count) {
    // The values are gathered in a block and appended together; the first
    // one not taken plainly (a longer or out-of-range varint, or the buffer
    // running short) goes through `read_u32`.
    std::array<std::uint32_t, U32_RUN> block;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - out.size(), block.size()));
    const std::size_t n = take_buffered_u32s(r, block.data(), want);
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < want) out.push_back(ZIZ_TRY(read_u32(r)));
  }
  return out;
}

Result<SharedText> read_shared_text(SnapReader& r) {
  return std::make_shared<const std::string>(ZIZ_TRY(read_string(r)));
}

Result<Signature> read_signature(SnapReader& r) { return read_fixed_bytes<4>(r); }

Result<std::optional<std::string>> read_opt_string(SnapReader& r) {
  return read_optional(r, by<read_string>);
}
Result<std::optional<std::uint8_t>> read_opt_u8(SnapReader& r) {
  return read_optional(r, by<read_u8>);
}
Result<std::optional<bool>> read_opt_bool(SnapReader& r) { return read_optional(r, by<read_bool>); }
Result<std::optional<std::uint16_t>> read_opt_u16(SnapReader& r) {
  return read_optional(r, by<read_u16>);
}
Result<std::optional<std::uint64_t>> read_opt_u64(SnapReader& r) {
  return read_optional(r, by<read_varint>);
}
Result<std::optional<std::int64_t>> read_opt_i64(SnapReader& r) {
  return read_optional(r, by<read_i64>);
}
Result<std::optional<std::array<std::uint8_t, 7>>> read_opt_bytes7(SnapReader& r) {
  return read_optional(r, by<read_fixed_bytes<7>>);
}
Result<std::optional<std::array<std::uint8_t, 14>>> read_opt_bytes14(SnapReader& r) {
  return read_optional(r, by<read_fixed_bytes<14>>);
}

Result<std::uint64_t> read_variant(SnapReader& r, std::string_view type_name,
                                   std::uint64_t variant_count) {
  const std::uint64_t index = ZIZ_TRY(read_varint(r));
  if (index >= variant_count) return fail("{}: no variant {}", type_name, index);
  return index;
}

Result<HashMap<std::string, std::uint32_t>> read_text_u32_map(SnapReader& r) {
  return read_hash_map<HashMap<std::string, std::uint32_t>>(r, by<read_string>,
                                                                     by<read_u32>);
}

Result<TextMapPair> read_text_map_pair(SnapReader& r) {
  TextMapPair out;
  out.values = ZIZ_TRY(
      (read_ordered_map<std::string, std::uint64_t>(r, by<read_string>, by<read_varint>)));
  out.lists = ZIZ_TRY((read_ordered_map<std::string, std::vector<std::string>>(
      r, by<read_string>, [](SnapReader& rr) { return read_list(rr, by<read_string>); })));
  return out;
}

}  // namespace ziz::snap
