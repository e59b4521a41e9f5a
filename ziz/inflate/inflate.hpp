#pragma once
// The zlib streams of compressed plugin records: a 2-byte header, a raw
// deflate stream and a big-endian Adler-32 trailer. The header and the trailer
// are checked here. A stream that fills the declared size is inflated in
// one pass by a decoder of our own, sure only of what zlib inflates too;
// zlib, step by step, reads every other (so that faults and byte counts
// are reported alike whatever went wrong). A trailer that is missing,
// wrong or followed by extra bytes is reported, not refused.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ziz::inflate {

struct Verified {
  friend bool operator==(const Verified&, const Verified&) = default;
};
// The input ends right after the deflate stream.
struct Missing {
  friend bool operator==(const Missing&, const Missing&) = default;
};
struct Mismatch {
  std::uint32_t stored = 0;    // the big-endian trailer
  std::uint32_t computed = 0;  // the Adler-32 of the output
  friend bool operator==(const Mismatch&, const Mismatch&) = default;
};
// The trailer matches and `bytes` bytes follow it.
struct Extra {
  std::uint64_t bytes = 0;
  friend bool operator==(const Extra&, const Extra&) = default;
};

using TrailerStatus = std::variant<Verified, Missing, Mismatch, Extra>;

// "Verified", "Missing", "Mismatch { stored: 1, computed: 2 }", "Extra { bytes: 3 }".
std::string trailer_text(const TrailerStatus& status);

enum class InflateErrorKind : std::uint8_t {
  truncated,
  bad_header,
  preset_dictionary,
  corrupt_data,
  size_mismatch,
  output_limit,
};

struct InflateError {
  InflateErrorKind kind;
  std::string message;  // the display text

  const std::string& what() const noexcept { return message; }
  friend bool operator==(const InflateError&, const InflateError&) = default;
};

struct Inflated {
  std::vector<std::uint8_t> data;
  TrailerStatus trailer;
};

// Inflates `stream` to exactly `declared_size` bytes; the output buffer never
// grows past `declared_size` and an eighth, so the caller's cap on the
// declared size bounds the memory spent.
[[nodiscard]] std::expected<Inflated, InflateError> inflate_zlib(std::span<const std::uint8_t> stream,
                                                   std::uint64_t declared_size);

// The same by zlib alone: the reference that the one-call path must agree
// with, byte for byte and report for report.
[[nodiscard]] std::expected<Inflated, InflateError> inflate_zlib_stepwise(std::span<const std::uint8_t> stream,
                                                            std::uint64_t declared_size);

}  // namespace ziz::inflate
