#pragma once
// Raw plugin records as the cooked snapshot keeps them: the 24-byte header,
// the payload as stored (zlib-compressed when flagged) and the record's offset
// in its plugin. A record is turned into its subrecords on demand.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/esm/schema.hpp"

namespace ziz::esm {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Flag bit of a compressed payload: a u32 decompressed size and a zlib stream.
inline constexpr std::uint32_t RECORD_COMPRESSED = 0x00040000;
// The largest decompressed size a compressed record may declare (64 MiB).
inline constexpr std::uint32_t MAX_DECOMPRESSED_SIZE = 0x4000000;
inline constexpr Signature XXXX = make_signature("XXXX");

struct RecordHeader {
  Signature signature{};
  std::uint32_t data_size = 0;
  std::uint32_t flags = 0;
  std::uint32_t form_id = 0;
  std::uint32_t revision = 0;
  std::uint16_t version = 0;
  std::uint16_t version2 = 0;

  bool compressed() const { return (flags & RECORD_COMPRESSED) != 0; }
};

// A record header as the snapshot stores it: the 4 signature bytes, then
// `data_size`, `flags`, `form_id` and `revision` as range-tested u32 varints and
// the two version words as u16 varints. As with `read_prim`, the stream's
// primitives are found by argument lookup and their errors pass up unchanged.
template <class Stream>
Result<RecordHeader> read_record_header(Stream& in) {
  RecordHeader h;
  h.signature = ZIZ_TRY(read_signature(in));
  h.data_size = ZIZ_TRY(read_u32(in));
  h.flags = ZIZ_TRY(read_u32(in));
  h.form_id = ZIZ_TRY(read_u32(in));
  h.revision = ZIZ_TRY(read_u32(in));
  h.version = ZIZ_TRY(read_u16(in));
  h.version2 = ZIZ_TRY(read_u16(in));
  return h;
}

struct RawRecord {
  RecordHeader header;
  SharedBytes payload;  // as stored in the plugin; copies share it
  std::uint64_t offset = 0;

  std::span<const std::uint8_t> payload_bytes() const {
    return payload ? std::span<const std::uint8_t>(*payload) : std::span<const std::uint8_t>();
  }
};

struct Subrecord {
  Signature signature{};
  std::vector<std::uint8_t> data;
  bool after_xxxx = false;  // the length came from a preceding "XXXX"
};

// A signature as 4 characters: printable ASCII as itself, any other byte as "\xNN".
std::string signature_text(const Signature& signature);

// A failure of one record: the message, the record's offset and, when the
// payload could not be inflated, its form id.
struct RecordError {
  std::string message;
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> form_id;

  const std::string& what() const noexcept { return message; }
};

// Where splitting a payload stopped, and why.
struct SplitError {
  std::size_t at = 0;
  std::string message;
};

// The payload to split: the stored bytes (shared, not copied) or the inflated
// ones. Accepted zlib trailer anomalies are logged at debug level.
[[nodiscard]] std::expected<SharedBytes, RecordError> record_payload(const RawRecord& record);

// Splits payload bytes into subrecords, honouring "XXXX" size extensions.
[[nodiscard]] std::expected<std::vector<Subrecord>, SplitError> split_payload(std::span<const std::uint8_t> payload);

// `record_payload` then `split_payload`; a split failure names the record.
[[nodiscard]] std::expected<std::vector<Subrecord>, RecordError> record_subrecords(const RawRecord& record);

}  // namespace ziz::esm
