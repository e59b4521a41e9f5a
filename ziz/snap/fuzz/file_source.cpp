// Arbitrary bytes read from a real file through `FileSource`, placed so that
// the reader's first 64 KiB block ends within their first 32 bytes: every
// value there spans two blocks as in a large "game.snap". The first byte
// picks the reader (the primitive walk, the game data, or the first two
// parts) and where the block ends; the rest is the stream.
//
// fuzz limits: -max_len=65536 -- a stream across two of the reader's blocks
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "testing/snap_primitive_walk.hpp"
#include "ziz/base/result.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

using namespace ziz::snap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  // Filler that the reader skips in one read before the stream begins.
  const std::size_t filler = SnapReader::BLOCK - 1 - (pick >> 3);
  std::FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  static const std::vector<std::uint8_t> ZEROS(SnapReader::BLOCK);
  if (std::fwrite(ZEROS.data(), 1, filler, f) != filler ||
      std::fwrite(data + 1, 1, size - 1, f) != size - 1 || std::fseek(f, 0, SEEK_SET) != 0)
    std::abort();
  FileSource src(f);
  SnapReader r(src);
  if (!r.read_bytes(filler)) std::abort();
  switch (pick % 4) {
    case 0: ziz::testing::walk_snap_primitives(r); break;
    case 1:
      if (!read_snap_part3(r)) return 0;
      break;
    case 2:
      if (!read_snap_part1(r) || !read_snap_part2(r)) return 0;
      break;
    default:
      if (!read_snap_part2(r)) return 0;
      break;
  }
  ziz::ignore(r.expect_end(), "the fuzzer looks for crashes and overruns, not for the verdict");
  return 0;
}
