#pragma once
// The script extender's co-save (".nvse"): a header, then per extender plugin
// its chunks (type, version, bytes). The container reader interprets no chunk
// body; the chunk decoders beside it do.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/save/reservable.hpp"

namespace ziz::save {

// The error of every co-save operation.
struct NvseError {
  std::string message;

  // `NvseError("message")`, the message quoted and escaped (the importer's
  // warning shows the message itself, which a player can read).
  std::string debug() const;
  friend bool operator==(const NvseError&, const NvseError&) = default;
};

template <class T>
using NvseResult = Expected<T, NvseError>;

// Opcode bases by which the co-save names the plugin that wrote a record.
inline constexpr std::uint32_t NVSE_OPCODE_BASE = 0x1400;
inline constexpr std::uint32_t JIP_OPCODE_BASE = 0x2200;
inline constexpr std::uint32_t JOHNNY_GUITAR_OPCODE_BASE = 0x3100;
inline constexpr std::uint32_t SHOW_OFF_OPCODE_BASE = 0x3C93;

// The u32 of a four-letter chunk type, first letter lowest.
constexpr std::uint32_t chunk_type_code(std::string_view four) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < four.size(); ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(four[i])) << (8 * i);
  return v;
}

struct CosaveChunk {
  std::array<std::uint8_t, 4> chunk_type{};  // file order
  std::uint32_t version = 0;
  std::vector<std::uint8_t> data;

  std::uint32_t type_code() const;
  bool is(std::string_view four) const { return type_code() == chunk_type_code(four); }
  friend bool operator==(const CosaveChunk&, const CosaveChunk&) = default;
};

struct CosavePlugin {
  std::uint32_t opcode_base = 0;
  std::vector<CosaveChunk> chunks;
  friend bool operator==(const CosavePlugin&, const CosavePlugin&) = default;
};

struct NvseCosave {
  std::vector<CosavePlugin> plugins;
  std::uint32_t format_version = 1;
  std::uint32_t header_word_1 = 0;
  std::uint32_t header_word_2 = 0;
  std::uint32_t plugin_count = 0;
  friend bool operator==(const NvseCosave&, const NvseCosave&) = default;
};

// Bounded little-endian cursor over borrowed bytes. Offsets in its messages
// count from the start of those bytes.
class CosaveReader {
 public:
  explicit CosaveReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  NvseResult<std::uint8_t> next_u8();
  NvseResult<std::uint16_t> next_u16();
  NvseResult<std::uint32_t> next_u32();
  NvseResult<std::uint64_t> next_u64();
  // A u64 taken bit for bit as an IEEE double.
  NvseResult<double> next_f64();
  NvseResult<std::span<const std::uint8_t>> next_bytes(std::size_t n);
  NvseResult<std::string> next_str8();
  NvseResult<std::string> next_str16();
  NvseResult<void> expect_end(std::string_view label) const;

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
  // Room to reserve for `count` items of at least `min_size` bytes each,
  // never more than `cap` nor than the remaining bytes can hold.
  std::size_t reservable(std::uint64_t count, std::size_t min_size, std::size_t cap) const {
    return reservable_items(count, remaining(), min_size, cap);
  }

 private:
  NvseResult<std::span<const std::uint8_t>> take(std::size_t n);
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

NvseResult<NvseCosave> read_nvse_cosave(std::span<const std::uint8_t> bytes);

// UTF-8 when the bytes are valid UTF-8, else one windows-1252 character per
// byte with the unassigned bytes as U+FFFD.
std::string decode_cosave_text(std::span<const std::uint8_t> bytes);

// "JPRM" when all four bytes are printable ASCII, else "0x" and the bytes in
// file order as hex ("0x0A0B0C0D").
std::string cosave_chunk_name(std::uint32_t chunk_type);

struct UnknownChunk {
  std::uint64_t data_length = 0;
  std::uint32_t opcode_base = 0;
  std::uint32_t chunk_type = 0;  // first byte lowest
  std::uint32_t version = 0;
  friend bool operator==(const UnknownChunk&, const UnknownChunk&) = default;
};

// Every chunk that is not a known (opcode base, type, version), in file order.
std::vector<UnknownChunk> unknown_cosave_chunks(const NvseCosave& cosave);

// The chunks a decoder reads: every plugin of `opcode_base`, every chunk of
// `type` and `version` in it, in file order.
std::vector<const CosaveChunk*> select_cosave_chunks(const NvseCosave& cosave,
                                                     std::uint32_t opcode_base,
                                                     std::string_view type, std::uint32_t version);

}  // namespace ziz::save
