/*
 * Turns the bytes of a co-save into plugins and their chunks, then answers questions about the
 * parsed result. Reads go through a cursor that checks its bounds, and ZIZ_TRY passes the first
 * failure up as an NvseError, so a caller gets either a whole container or an error. One cursor
 * walks the file and a second one walks each plugin's body. The queries at the end work on the
 * parsed container alone and don't need the input bytes any more.
 */
#include "ziz/save/nvse/cosave.hpp"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "ziz/base/result.hpp"
#include "ziz/base/game_bytes.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::save {
namespace {

// The file bytes 4E 56 53 45, read with the lowest byte first.
constexpr std::uint32_t NVSE_MAGIC = 0x4553564E;  // "NVSE"
constexpr std::uint32_t NVSE_FORMAT_VERSION = 1;
// Opcode base, chunk count and length; type, version and length.
constexpr std::uint64_t PLUGIN_RECORD_MIN = 12;
constexpr std::uint64_t CHUNK_RECORD_MIN = 12;

template <class... Args>
std::unexpected<NvseError> nvse_fail(fmt::format_string<Args...> f, Args&&... args) {
  return std::unexpected(NvseError{fmt::format(f, std::forward<Args>(args)...)});
}

// Needs at least sizeof(T) bytes in the span and does not check this itself; callers pass exactly
// that many. The copy avoids a misaligned read, since fields can start at any offset.
template <class T>
T load_le(std::span<const std::uint8_t> b) {
  static_assert(std::endian::native == std::endian::little);
  T v;
  std::memcpy(&v, b.data(), sizeof v);
  return v;
}

struct KnownChunk {
  std::uint32_t opcode_base;
  std::string_view type;
  std::uint32_t version;
};

// Chunks this system recognises. EVTS, SVTS, EVRA and SVRA (event handlers,
// string variables) are known and deliberately not read.
constexpr std::array<KnownChunk, 13> KNOWN_COSAVE_CHUNKS{{
    {NVSE_OPCODE_BASE, "SDOM", 0},
    {NVSE_OPCODE_BASE, "EVTS", 0},
    {NVSE_OPCODE_BASE, "SVTS", 0},
    {NVSE_OPCODE_BASE, "EVRA", 2},
    {NVSE_OPCODE_BASE, "RVRA", 2},
    {NVSE_OPCODE_BASE, "SVRA", 2},
    {JIP_OPCODE_BASE, "JPSV", 9},
    {JIP_OPCODE_BASE, "JPLR", 9},
    {JIP_OPCODE_BASE, "JPRM", 10},
    {JIP_OPCODE_BASE, "JPAV", 10},
    {JOHNNY_GUITAR_OPCODE_BASE, "SMGJ", 1},
    {SHOW_OFF_OPCODE_BASE, "OSMS", 10},
    {SHOW_OFF_OPCODE_BASE, "SOAT", 1},
}};

// All three parts must match: JPRM under the JIP base is known in version 10, but in version 9 it
// is not.
bool is_known_chunk(std::uint32_t opcode_base, const CosaveChunk& chunk) {
  for (const auto& k : KNOWN_COSAVE_CHUNKS)
    if (k.opcode_base == opcode_base && chunk.is(k.type) && k.version == chunk.version) return true;
  return false;
}

}  // namespace

std::string NvseError::debug() const {
  std::string out = "NvseError(\"";
  // Unsigned, so that bytes from 0x80 up don't compare as negative and get escaped as control
  // characters. They pass through as they are, which keeps UTF-8 text whole.
  for (unsigned char c : message) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out.push_back(static_cast<char>(c));
    }
  }
  out += "\")";
  return out;
}

std::uint32_t CosaveChunk::type_code() const { return load_le<std::uint32_t>(chunk_type); }

// Every read ends here. A failed take leaves the position where it was, and taking 0 bytes at the
// end succeeds with an empty span. The span borrows the reader's bytes, so it must not outlive
// them.
NvseResult<std::span<const std::uint8_t>> CosaveReader::take(std::size_t n) {
  std::size_t end = 0;
  // Without this check a huge n could wrap to a small end and pass the size test: position 1 plus
  // the largest size_t gives 0.
  if (__builtin_add_overflow(pos_, n, &end)) return nvse_fail("length overflow ({}) at offset {}", n, pos_);
  if (end > bytes_.size())
    return nvse_fail("truncated: need {} byte(s) at offset {}, only {} remaining", n, pos_, remaining());
  auto out = bytes_.subspan(pos_, n);
  pos_ = end;
  return out;
}

NvseResult<std::uint8_t> CosaveReader::next_u8() { return load_le<std::uint8_t>(ZIZ_TRY(take(1))); }
NvseResult<std::uint16_t> CosaveReader::next_u16() { return load_le<std::uint16_t>(ZIZ_TRY(take(2))); }
NvseResult<std::uint32_t> CosaveReader::next_u32() { return load_le<std::uint32_t>(ZIZ_TRY(take(4))); }
NvseResult<std::uint64_t> CosaveReader::next_u64() { return load_le<std::uint64_t>(ZIZ_TRY(take(8))); }
NvseResult<double> CosaveReader::next_f64() { return load_le<double>(ZIZ_TRY(take(8))); }
NvseResult<std::span<const std::uint8_t>> CosaveReader::next_bytes(std::size_t n) { return take(n); }

// The prefix counts bytes, not characters. If the text is cut short, the prefix stays consumed
// although the call fails.
NvseResult<std::string> CosaveReader::next_str8() {
  const std::uint8_t n = ZIZ_TRY(next_u8());
  return decode_cosave_text(ZIZ_TRY(take(n)));
}

NvseResult<std::string> CosaveReader::next_str16() {
  const std::uint16_t n = ZIZ_TRY(next_u16());
  return decode_cosave_text(ZIZ_TRY(take(n)));
}

NvseResult<void> CosaveReader::expect_end(std::string_view label) const {
  if (pos_ < bytes_.size())
    return nvse_fail("{}: {} unexpected trailing byte(s)", label, bytes_.size() - pos_);
  return {};
}

NvseResult<NvseCosave> read_nvse_cosave(std::span<const std::uint8_t> bytes) {
  CosaveReader file(bytes);
  if (ZIZ_TRY(file.next_u32()) != NVSE_MAGIC) return nvse_fail("not an NVSE co-save (bad magic)");
  NvseCosave out;
  out.format_version = ZIZ_TRY(file.next_u32());
  // Tested before the other header words are read, so a file of another version is reported as
  // such even when nothing follows.
  if (out.format_version != NVSE_FORMAT_VERSION)
    return nvse_fail("unsupported NVSE co-save format version {} (expected {})", out.format_version,
                     NVSE_FORMAT_VERSION);
  out.header_word_1 = ZIZ_TRY(file.next_u32());
  out.header_word_2 = ZIZ_TRY(file.next_u32());
  out.plugin_count = ZIZ_TRY(file.next_u32());
  // Bounds the reserve below by the input size. The product is taken in 64 bits because a count
  // such as 0x15555556 would wrap to 8 in 32 bits and pass.
  if (std::uint64_t{out.plugin_count} * PLUGIN_RECORD_MIN > file.remaining())
    return nvse_fail("plugin_count {} exceeds remaining {} byte(s)", out.plugin_count, file.remaining());
  out.plugins.reserve(out.plugin_count);

  for (std::uint32_t p = 0; p < out.plugin_count; ++p) {
    CosavePlugin plugin;
    plugin.opcode_base = ZIZ_TRY(file.next_u32());
    const std::uint32_t chunk_count = ZIZ_TRY(file.next_u32());
    const std::uint32_t length = ZIZ_TRY(file.next_u32());
    // The body gets its own cursor, so a chunk with a wrong length cannot run into the next
    // plugin. Offsets in its messages therefore restart at 0 for each plugin.
    CosaveReader body(ZIZ_TRY(file.next_bytes(length)));
    if (std::uint64_t{chunk_count} * CHUNK_RECORD_MIN > length)
      return nvse_fail("plugin 0x{:08X} chunk_count {} exceeds plugin length {}", plugin.opcode_base,
                       chunk_count, length);
    plugin.chunks.reserve(chunk_count);
    for (std::uint32_t c = 0; c < chunk_count; ++c) {
      CosaveChunk chunk;
      const auto type = ZIZ_TRY(body.next_bytes(4));
      std::memcpy(chunk.chunk_type.data(), type.data(), 4);
      chunk.version = ZIZ_TRY(body.next_u32());
      const std::uint32_t data_length = ZIZ_TRY(body.next_u32());
      const auto data = ZIZ_TRY(body.next_bytes(data_length));
      // Copied, so the result stays valid after the input bytes are gone.
      chunk.data.assign(data.begin(), data.end());
      plugin.chunks.push_back(std::move(chunk));
    }
    // Bytes left after the last counted chunk mean that count and length disagree, and the whole
    // file is refused.
    ZIZ_TRY(body.expect_end(fmt::format("plugin 0x{:08X}", plugin.opcode_base)));
    out.plugins.push_back(std::move(plugin));
  }
  ZIZ_TRY(file.expect_end("nvse container"));
  return out;
}

std::string decode_cosave_text(std::span<const std::uint8_t> bytes) {
  return game_bytes_as_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string cosave_chunk_name(std::uint32_t chunk_type) {
  std::array<std::uint8_t, 4> b{};
  // Lowest byte first, which gives back the file order that type_code() read.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(chunk_type >> (8 * i));
  bool printable = true;
  // The range starts above the space, so a type holding one is shown as hex: 0x4D20504A gives
  // "0x4A50204D".
  for (auto c : b) printable = printable && c >= 0x21 && c <= 0x7E;
  if (printable) return std::string(b.begin(), b.end());
  return fmt::format("0x{:02X}{:02X}{:02X}{:02X}", b[0], b[1], b[2], b[3]);
}

// Chunks that are recognised but not read, such as EVTS, are not listed. Only the size of the data
// is kept, not the bytes.
std::vector<UnknownChunk> unknown_cosave_chunks(const NvseCosave& cosave) {
  std::vector<UnknownChunk> out;
  for (const auto& plugin : cosave.plugins)
    for (const auto& chunk : plugin.chunks)
      if (!is_known_chunk(plugin.opcode_base, chunk))
        out.push_back({chunk.data.size(), plugin.opcode_base, chunk.type_code(), chunk.version});
  return out;
}

// The pointers lead into the given co-save and hold only while it lives and its plugin and chunk
// vectors are unchanged. No match gives an empty list.
std::vector<const CosaveChunk*> select_cosave_chunks(const NvseCosave& cosave,
                                                     std::uint32_t opcode_base,
                                                     std::string_view type, std::uint32_t version) {
  std::vector<const CosaveChunk*> out;
  for (const auto& plugin : cosave.plugins) {
    // The scan goes on after a match, since nothing stops two plugin records from having the same
    // base.
    if (plugin.opcode_base != opcode_base) continue;
    for (const auto& chunk : plugin.chunks)
      if (chunk.is(type) && chunk.version == version) out.push_back(&chunk);
  }
  return out;
}

}  // namespace ziz::save
