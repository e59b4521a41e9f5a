/*
 * Builds plugin bytes from the inside out: subrecords go into a payload, the payload behind a
 * record header, and records into a group. Each outer writer takes finished bytes, since its
 * header states their size. The raw_ functions fill the in-memory record from the same fields
 * instead of writing a header.
 */
#include "testing/plugin_writer.hpp"

#include <memory>
#include <stdexcept>

#include <zlib.h>

namespace ziz::testing {

Bytes zlib_stream(std::span<const std::uint8_t> data, int level) {
  // `size` goes in as the buffer's capacity and comes back as the length written. compressBound
  // gives the worst case, so even data that grows under compression fits.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

// Needs a whole stream of at least four bytes, because the sizes are unsigned. The checksum is its
// last four bytes: `two_bytes` leaves half of it, and `wrong` keeps the length but flips one bit.
Bytes with_trailer(Bytes stream, Trailer trailer) {
  switch (trailer) {
    case Trailer::kept: break;
    case Trailer::missing: stream.resize(stream.size() - 4); break;
    case Trailer::two_bytes: stream.resize(stream.size() - 2); break;
    case Trailer::wrong: stream.back() ^= 0x01; break;
  }
  return stream;
}

Bytes compressed_payload_of_stream(std::uint32_t declared, std::span<const std::uint8_t> stream) {
  ByteWriter w;
  w.u32(declared).bytes(stream);
  return std::move(w).take();
}

Bytes compressed_payload(std::span<const std::uint8_t> plain, std::optional<std::uint32_t> declared) {
  return compressed_payload_of_stream(declared.value_or(static_cast<std::uint32_t>(plain.size())),
                                      zlib_stream(plain));
}

PayloadWriter& PayloadWriter::sub(std::string_view sig, std::span<const std::uint8_t> data) {
  // A size of 0xFFFF still fits the u16 field; 0x10000 is the first to take the extended form.
  if (data.size() > 0xFFFF) return xxxx(sig, data);
  w_.sig(sig).u16(static_cast<std::uint16_t>(data.size())).bytes(data);
  return *this;
}

PayloadWriter& PayloadWriter::zstring(std::string_view sig, std::string_view text) {
  ByteWriter d;
  d.zstring(text);
  return sub(sig, d.data());
}

PayloadWriter& PayloadWriter::u32(std::string_view sig, std::uint32_t v) {
  ByteWriter d;
  d.u32(v);
  return sub(sig, d.data());
}

PayloadWriter& PayloadWriter::xxxx(std::string_view sig, std::span<const std::uint8_t> data) {
  // For 70000 bytes this writes "XXXX", 4, 70000, then `sig`, 0 and the data: the real length
  // stands only in the first subrecord.
  w_.sig("XXXX").u16(4).u32(static_cast<std::uint32_t>(data.size()));
  w_.sig(sig).u16(0).bytes(data);
  return *this;
}

PayloadWriter& PayloadWriter::raw(std::span<const std::uint8_t> bytes) {
  w_.bytes(bytes);
  return *this;
}

Bytes record(std::string_view sig, const RecordFields& f, std::span<const std::uint8_t> payload) {
  ByteWriter w;
  w.sig(sig).u32(static_cast<std::uint32_t>(payload.size())).u32(f.flags).u32(f.form_id).u32(f.revision);
  w.u16(f.version).u16(f.version2).bytes(payload);
  return std::move(w).take();
}

Bytes compressed_record(std::string_view sig, RecordFields fields, std::span<const std::uint8_t> plain) {
  // `fields` is a copy, so the caller's flags stay as they were.
  fields.flags |= esm::RECORD_COMPRESSED;
  return record(sig, fields, compressed_payload(plain));
}

Bytes group(std::string_view label, std::int32_t type, std::span<const std::uint8_t> contents) {
  ByteWriter w;
  // Unlike a record's size, which counts the payload alone, this one includes the header: an empty
  // group says 24, an empty record 0.
  w.sig("GRUP").u32(static_cast<std::uint32_t>(24 + contents.size())).sig(label).i32(type);
  w.u16(0).u16(0).u32(0).bytes(contents);
  return std::move(w).take();
}

esm::RawRecord raw_record(std::string_view sig, const RecordFields& f, Bytes payload, std::uint64_t offset) {
  esm::RawRecord r;
  r.header.signature = esm::make_signature(sig);
  // Read the size before the payload is moved from below; afterwards it would no longer be the
  // real one.
  r.header.data_size = static_cast<std::uint32_t>(payload.size());
  r.header.flags = f.flags;
  r.header.form_id = f.form_id;
  r.header.revision = f.revision;
  r.header.version = f.version;
  r.header.version2 = f.version2;
  r.payload = std::make_shared<const Bytes>(std::move(payload));
  r.offset = offset;
  return r;
}

esm::RawRecord raw_compressed(std::string_view sig, RecordFields fields, std::span<const std::uint8_t> plain,
                              std::uint64_t offset) {
  fields.flags |= esm::RECORD_COMPRESSED;
  return raw_record(sig, fields, compressed_payload(plain), offset);
}

}  // namespace ziz::testing
