/*
 * Turns a raw record into its subrecords: gets the payload, inflating it if the record is marked
 * compressed, then cuts it up by signature and size. The splitter works on plain bytes and reports
 * an offset within them; record_subrecords joins the two steps and adds the record's identity to
 * such an error. A failure at either step gives an error and no partial list.
 */
#include "ziz/esm/raw.hpp"

#include <cstring>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/inflate/inflate.hpp"

namespace ziz::esm {
namespace {

constexpr std::string_view LOG_TARGET = "ziz_esm::raw";

// Built byte by byte, so neither alignment nor the host's byte order matters; callers check first
// that four bytes exist.
std::uint32_t le_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::string read_past_end(std::size_t want, std::size_t at, std::size_t length) {
  return fmt::format("read of {} bytes at offset {} exceeds length {}", want, at, length);
}

std::unexpected<SplitError> split_fail(std::size_t at, std::string message) {
  return std::unexpected(SplitError{at, std::move(message)});
}

}  // namespace

std::string signature_text(const Signature& signature) {
  std::string out;
  for (std::uint8_t b : signature) {
    if (b >= 32 && b <= 126)
      out.push_back(static_cast<char>(b));
    else
      out += fmt::format("\\x{:02x}", b);
  }
  return out;
}

// An uncompressed payload is shared, not copied, and a null one becomes an empty vector, so a
// successful result is never null and record_subrecords can dereference it without a check.
[[nodiscard]] std::expected<SharedBytes, RecordError> record_payload(const RawRecord& record) {
  const RecordHeader& h = record.header;
  if (!h.compressed()) {
    if (record.payload) return record.payload;
    return std::make_shared<const std::vector<std::uint8_t>>();
  }
  auto payload_error = [&](std::string message) {
    return std::unexpected(RecordError{std::move(message), record.offset, h.form_id});
  };
  const std::span<const std::uint8_t> stored = record.payload_bytes();
  if (stored.size() < 4) return payload_error("compressed payload shorter than 4 bytes");
  const std::uint32_t declared = le_u32(stored.data());
  // Refused before anything is allocated for the output.
  if (declared > MAX_DECOMPRESSED_SIZE)
    return payload_error(
        fmt::format("declared decompressed size {} is over the {}-byte limit", declared, MAX_DECOMPRESSED_SIZE));
  auto inflated = inflate::inflate_zlib(stored.subspan(4), declared);
  if (!inflated) return payload_error(std::move(inflated.error().message));
  // An unverified trailer doesn't reject data that inflate_zlib has accepted; it is only logged.
  if (!std::holds_alternative<inflate::Verified>(inflated->trailer)) {
    log::debug(LOG_TARGET, "accepted zlib trailer anomaly",
               {{"record", signature_text(h.signature)},
                {"form_id", fmt::format("{:08X}", h.form_id)},
                {"offset", record.offset},
                {"trailer", inflate::trailer_text(inflated->trailer)}});
  }
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(inflated->data));
}

[[nodiscard]] std::expected<std::vector<Subrecord>, SplitError> split_payload(std::span<const std::uint8_t> payload) {
  const std::size_t n = payload.size();
  const std::uint8_t* p = payload.data();
  std::vector<Subrecord> out;
  std::size_t j = 0;
  std::uint32_t pending = 0;
  bool after_xxxx = false;
  while (j < n) {
    // j never passes n, so subtracting from n can't wrap, whereas adding to j might.
    if (n - j < 4) return split_fail(j, read_past_end(4, j, n));
    if (n - j - 4 < 2) return split_fail(j, read_past_end(2, j + 4, n));
    Signature sig;
    std::memcpy(sig.data(), p + j, 4);
    const std::uint16_t size = static_cast<std::uint16_t>(p[j + 4] | p[j + 5] << 8);
    if (sig == XXXX) {
      if (size != 4) return split_fail(j, fmt::format("XXXX with size {}, expected 4", size));
      if (n - j - 6 < 4) return split_fail(j, read_past_end(4, j + 6, n));
      if (j + 10 == n) return split_fail(n, "XXXX at end of record");
      // Holds the length for the next subrecord only. The flag is kept apart from pending because
      // 0 is a valid length here; a second XXXX in a row replaces the first.
      pending = le_u32(p + j + 6);
      after_xxxx = true;
      j += 10;
      continue;
    }
    std::size_t length = size;
    if (after_xxxx) {
      if (size != 0)
        return split_fail(j, fmt::format("subrecord after XXXX has non-zero size field {}", size));
      length = pending;
    }
    // The six header bytes are known to exist by now. A length from XXXX can be close to 2^32, so
    // it must be checked before the copy below.
    if (n - j - 6 < length)
      return split_fail(j, fmt::format("{} data: {}", signature_text(sig), read_past_end(length, j + 6, n)));
    Subrecord sub;
    sub.signature = sig;
    sub.data.assign(p + j + 6, p + j + 6 + length);
    sub.after_xxxx = after_xxxx;
    out.push_back(std::move(sub));
    after_xxxx = false;
    j += 6 + length;
  }
  return out;
}

[[nodiscard]] std::expected<std::vector<Subrecord>, RecordError> record_subrecords(const RawRecord& record) {
  auto payload = record_payload(record);
  if (!payload) return std::unexpected(std::move(payload.error()));
  auto subrecords = split_payload(**payload);
  if (!subrecords) {
    const SplitError& e = subrecords.error();
    // The form id is written into the message here and the error's own field stays empty, while
    // errors from record_payload fill that field.
    return std::unexpected(RecordError{fmt::format("record {} {:08X}: subrecord at payload+{}: {}",
                                                   signature_text(record.header.signature), record.header.form_id,
                                                   e.at, e.message),
                                       record.offset, std::nullopt});
  }
  return std::move(*subrecords);
}

}  // namespace ziz::esm
