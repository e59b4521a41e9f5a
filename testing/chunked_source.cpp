/*
 * Serves a byte span in pieces of chosen sizes, and reads and writes the short header that carries
 * those sizes.
 */
#include "testing/chunked_source.hpp"

#include <algorithm>
#include <cstring>

namespace ziz::testing {

Result<std::size_t> ChunkedSource::read(std::span<std::uint8_t> out) {
  std::size_t n = std::min(out.size(), bytes_.size() - pos_);
  if (!sizes_.empty()) {
    // The cycle moves on with each call, even when the caller's buffer or the end of the data set
    // the smaller limit.
    n = std::min(n, sizes_[next_]);
    next_ = (next_ + 1) % sizes_.size();
  }
  if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

ChunkedSource take_chunked_source(std::span<const std::uint8_t>& data) {
  if (data.empty()) return ChunkedSource(data, {}, true);
  const std::uint8_t lead = data[0];
  // Never counts more sizes than bytes present: a lead of 5 followed by two bytes gives two sizes
  // and an empty stream.
  const std::size_t count = std::min<std::size_t>(lead % 8, data.size() - 1);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < count; ++i) sizes.push_back(std::size_t{data[1 + i]} + 1);
  data = data.subspan(1 + count);
  return ChunkedSource(data, std::move(sizes), (lead & 8) == 0);
}

std::vector<std::uint8_t> chunked_source_header(const std::vector<std::size_t>& sizes, bool knows_remaining) {
  const std::size_t count = std::min<std::size_t>(sizes.size(), 7);
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(count | (knows_remaining ? 0 : 8)));
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(static_cast<std::uint8_t>(std::clamp<std::size_t>(sizes[i], 1, 256) - 1));
  return out;
}

}  // namespace ziz::testing
