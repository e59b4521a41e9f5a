#pragma once
// A "game.snap" byte source that hands its bytes out in small chunks of
// chosen sizes, so that the reader's buffer ends (and is refilled) in the
// middle of values: the path a 64 KiB buffered read of a real file takes at
// every block boundary. The snapshot fuzz programs take the chunk sizes from
// the front of their input (`take_chunked_source`).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/snap/reader.hpp"

namespace ziz::testing {

class ChunkedSource final : public snap::ByteSource {
 public:
  // Chunk sizes cycle through `sizes` (none: everything at once). A source
  // that does not know what remains makes the reader reserve by counts alone.
  ChunkedSource(std::span<const std::uint8_t> bytes, std::vector<std::size_t> sizes, bool knows_remaining)
      : bytes_(bytes), sizes_(std::move(sizes)), knows_remaining_(knows_remaining) {}

  Result<std::size_t> read(std::span<std::uint8_t> out) override;
  std::optional<std::uint64_t> remaining() const override {
    if (!knows_remaining_) return std::nullopt;
    return bytes_.size() - pos_;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::vector<std::size_t> sizes_;
  bool knows_remaining_;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

// The framing of the snapshot fuzz programs' input: one byte L, then L % 8
// bytes each giving a chunk size of 1 to 256; bit 3 of L set means the source
// does not tell what remains. The rest of `data` is the stream; `data` is
// left pointing at it.
ChunkedSource take_chunked_source(std::span<const std::uint8_t>& data);

// The front that `take_chunked_source` reads back as these sizes (each 1 to
// 256, at most seven).
std::vector<std::uint8_t> chunked_source_header(const std::vector<std::size_t>& sizes, bool knows_remaining = true);

}  // namespace ziz::testing
