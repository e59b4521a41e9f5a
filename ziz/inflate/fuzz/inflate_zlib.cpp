// zlib streams from arbitrary bytes, taken literally or made by zlib and then
// damaged, against a declared size near the real one. The one-call path and
// the stepwise zlib path must give the same bytes, trailer and refusal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "testing/plugin_writer.hpp"
#include "ziz/inflate/inflate.hpp"

namespace {

void both(std::span<const std::uint8_t> stream, std::uint64_t declared) {
  const auto fast = ziz::inflate::inflate_zlib(stream, declared);
  const auto reference = ziz::inflate::inflate_zlib_stepwise(stream, declared);
  if (fast.has_value() != reference.has_value()) std::abort();
  if (fast) {
    if (fast->data != reference->data || !(fast->trailer == reference->trailer)) std::abort();
  } else if (!(fast.error() == reference.error())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t mode = data[0];
  const std::uint16_t declared_hint = static_cast<std::uint16_t>(data[1] | data[2] << 8);
  std::span<const std::uint8_t> rest(data + 3, size - 3);
  if (mode & 1) {
    both(rest, declared_hint);
    return 0;
  }
  ziz::testing::Bytes stream = ziz::testing::zlib_stream(rest);
  stream = ziz::testing::with_trailer(std::move(stream), static_cast<ziz::testing::Trailer>((mode >> 1) % 4));
  if ((mode & 0x40) && !stream.empty()) stream[declared_hint % stream.size()] ^= mode;
  if (mode & 0x80) stream.resize(stream.size() - std::min<std::size_t>(stream.size(), declared_hint % 16));
  both(stream, rest.size() + (declared_hint % 3) - 1);
  return 0;
}
