// zlib streams from arbitrary bytes, taken literally or made by zlib and then
// damaged, against a declared size near the real one. The one-call path and
// the stepwise zlib path must give the same bytes, trailer and refusal.
// zlib makes a stream of one call, or of pieces each ended by a full or a
// sync flush (streams of many blocks), by one of its strategies (and so
// with dynamic, fixed or stored blocks).
//
// fuzz limits: -max_len=65536 -- a compressed record payload or a save's screenshot-sized stream

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <zlib.h>

#include "testing/fuzz_cost.hpp"
#include "testing/plugin_writer.hpp"
#include "ziz/inflate/inflate.hpp"
#include "ziz/inflate/raw_deflate.hpp"

namespace {

// The one-pass decoder's two builds, the one this machine chooses and the
// one for any processor of the family: the same outcome and the same bytes.
void both_builds(std::span<const std::uint8_t> stream, std::uint64_t declared) {
  if (stream.size() < 2 || declared > (std::uint64_t{1} << 20)) return;
  const std::size_t size = static_cast<std::size_t>(declared);
  ziz::testing::Bytes chosen(size + 64), plain(size + 64);
  const auto deflate = stream.subspan(2);
  const auto a = ziz::inflate::inflate_filling(deflate, chosen, size);
  const auto b = ziz::inflate::detail::inflate_filling_plain(deflate, plain, size);
  if (a != b) std::abort();
  if (a && !std::equal(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(size), plain.begin())) std::abort();
}

void both(std::span<const std::uint8_t> stream, std::uint64_t declared) {
  both_builds(stream, declared);
  const auto fast = ziz::inflate::inflate_zlib(stream, declared);
  const auto reference = ziz::inflate::inflate_zlib_stepwise(stream, declared);
  if (fast.has_value() != reference.has_value()) std::abort();
  if (fast) {
    if (fast->data != reference->data || !(fast->trailer == reference->trailer)) std::abort();
  } else if (!(fast.error() == reference.error())) {
    std::abort();
  }
}

// `mode` bit 3: pieces; bits 4-5: the strategy; the hint: the piece size
// and the level.
ziz::testing::Bytes deflated(std::span<const std::uint8_t> plain, std::uint8_t mode, std::uint16_t hint) {
  static constexpr int STRATEGIES[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE};
  z_stream z{};
  if (deflateInit2(&z, hint % 10, Z_DEFLATED, MAX_WBITS, 8, STRATEGIES[(mode >> 4) & 3]) != Z_OK) std::abort();
  const std::size_t piece = (mode & 8) ? 1 + (hint >> 4) % 512 : std::max<std::size_t>(1, plain.size());
  ziz::testing::Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())) + 16 * (plain.size() / piece + 2));
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(piece, plain.size() - at);
    z.next_in = const_cast<Bytef*>(plain.data() + at);
    z.avail_in = static_cast<uInt>(n);
    at += n;
    const int flush = at == plain.size() ? Z_FINISH : (hint & 1) ? Z_FULL_FLUSH : Z_SYNC_FLUSH;
    if (deflate(&z, flush) == Z_STREAM_ERROR) std::abort();
  } while (at < plain.size());
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t mode = data[0];
  const std::uint16_t declared_hint = static_cast<std::uint16_t>(data[1] | data[2] << 8);
  std::span<const std::uint8_t> rest(data + 3, size - 3);
  if (mode & 1) {
    both(rest, declared_hint);
    return 0;
  }
  ziz::testing::Bytes stream = (mode & 0x38) ? deflated(rest, mode, declared_hint) : ziz::testing::zlib_stream(rest);
  stream = ziz::testing::with_trailer(std::move(stream), static_cast<ziz::testing::Trailer>((mode >> 1) % 4));
  if ((mode & 0x40) && !stream.empty()) stream[declared_hint % stream.size()] ^= mode;
  if (mode & 0x80) stream.resize(stream.size() - std::min<std::size_t>(stream.size(), declared_hint % 16));
  both(stream, rest.size() + (declared_hint % 3) - 1);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
