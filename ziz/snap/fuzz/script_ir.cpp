// Reads compiled script units, unit bodies and the script function library from arbitrary
// bytes; the first byte picks the reader, the next ones the chunks the
// stream is handed out in. A value that reads is written, read and written
// again: the two writings must be the same bytes (NaN numbers keep equal
// bits where they compare unequal).
//
// fuzz limits: -max_len=65536 -- compiled script units and the function library
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "testing/snap_script_writer.hpp"
#include "ziz/snap/script_ir.hpp"
#include "ziz/snap/script_library.hpp"

using namespace ziz::snap;

namespace {

template <class F, class W>
void round_trip(std::span<const std::uint8_t> data, F&& read, W&& write) {
  auto src = ziz::testing::take_chunked_source(data);
  SnapReader r(src);
  auto first = read(r);
  if (!first) return;
  ziz::testing::SnapWriter w;
  write(w, *first);
  MemorySource again_src(w.data());
  SnapReader again(again_src);
  auto second = read(again);
  if (!second || !again.expect_end()) std::abort();
  ziz::testing::SnapWriter w2;
  write(w2, *second);
  if (w2.data() != w.data()) std::abort();
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: round_trip(rest, read_compiled_script, ziz::testing::write_compiled_script); break;
    case 1: round_trip(rest, read_unit_body, ziz::testing::write_unit_body); break;
    default: round_trip(rest, read_script_library, ziz::testing::write_script_library); break;
  }
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
