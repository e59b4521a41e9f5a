#pragma once
// A "game.snap" byte source over bytes in memory that notes the most heap in
// use at any refill: a table's or a list's reservation comes before the
// bytes that follow its count, so the figure bounds what a reader reserved
// ahead of the data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "testing/heap_in_use.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::testing {

class HeapNotingSource final : public snap::ByteSource {
 public:
  explicit HeapNotingSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  Result<std::size_t> read(std::span<std::uint8_t> out) override {
    most_ = std::max(most_, heap_in_use());
    return bytes_.read(out);
  }
  std::optional<std::uint64_t> remaining() const override { return bytes_.remaining(); }
  std::size_t most() const { return most_; }

 private:
  snap::MemorySource bytes_;
  std::size_t most_ = 0;
};

}  // namespace ziz::testing
