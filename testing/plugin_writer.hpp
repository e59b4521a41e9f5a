#pragma once
// Writers of plugin bytes that mirror the record readers: subrecords (with the
// "XXXX" size extension), payloads, 24-byte record and group headers, and
// compressed payloads made by zlib itself.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "testing/bytes.hpp"
#include "ziz/esm/raw.hpp"

namespace ziz::testing {

// A zlib stream of `data` as zlib writes it: header, deflate data, Adler-32.
Bytes zlib_stream(std::span<const std::uint8_t> data, int level = 6);

// The same stream with its trailer damaged in one of the ways readers meet.
enum class Trailer : std::uint8_t { kept, missing, two_bytes, wrong };
Bytes with_trailer(Bytes stream, Trailer trailer);

// A compressed record payload: the u32 decompressed size (`declared`, else the
// real one) followed by `stream` (else the zlib stream of `plain`).
Bytes compressed_payload(std::span<const std::uint8_t> plain, std::optional<std::uint32_t> declared = {});
Bytes compressed_payload_of_stream(std::uint32_t declared, std::span<const std::uint8_t> stream);

// Subrecords one after another.
class PayloadWriter {
 public:
  // Data over 0xFFFF bytes gets an "XXXX" ahead of it.
  PayloadWriter& sub(std::string_view sig, std::span<const std::uint8_t> data);
  PayloadWriter& sub(std::string_view sig, std::string_view text) { return sub(sig, bytes_of(text)); }
  PayloadWriter& zstring(std::string_view sig, std::string_view text);
  PayloadWriter& u32(std::string_view sig, std::uint32_t v);
  // An "XXXX" carrying `data`'s length whatever it is, and the subrecord
  // with a zero size field.
  PayloadWriter& xxxx(std::string_view sig, std::span<const std::uint8_t> data);
  // Bytes as they are, for damaged payloads.
  PayloadWriter& raw(std::span<const std::uint8_t> bytes);

  const Bytes& data() const& { return w_.data(); }
  Bytes take() && { return std::move(w_).take(); }

 private:
  ByteWriter w_;
};

struct RecordFields {
  std::uint32_t flags = 0;
  std::uint32_t form_id = 0;
  std::uint32_t revision = 0;
  std::uint16_t version = 15;
  std::uint16_t version2 = 0;
};

// A record as a plugin stores it: 24-byte header, then `payload` as given.
Bytes record(std::string_view sig, const RecordFields& fields, std::span<const std::uint8_t> payload);
// A compressed record: the flag is set and `plain` is stored compressed.
Bytes compressed_record(std::string_view sig, RecordFields fields, std::span<const std::uint8_t> plain);
// A group: 24-byte "GRUP" header whose size counts itself, then `contents`.
Bytes group(std::string_view label, std::int32_t type, std::span<const std::uint8_t> contents);

// A raw record as the snapshot keeps it.
esm::RawRecord raw_record(std::string_view sig, const RecordFields& fields, Bytes payload, std::uint64_t offset = 0);
// A raw record with `plain` compressed by zlib and the compression flag set.
esm::RawRecord raw_compressed(std::string_view sig, RecordFields fields, std::span<const std::uint8_t> plain,
                              std::uint64_t offset = 0);

}  // namespace ziz::testing
