// The third snapshot part and its value and dialogue tables over arbitrary
// bytes: the first byte picks the reader, the rest is its stream, handed
// out in chunks whose sizes the bytes after the first choose, so that values
// span the reader's refills.
//
// fuzz limits: -max_len=65536 -- a table of the third part, in chunks
#include <cstddef>
#include <cstdint>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "ziz/base/result.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

using namespace ziz::snap;

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> in(data + 1, size - 1);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  bool ok = false;
  switch (data[0] % 12) {
    case 0: ok = read_snap_part3(r).has_value(); break;
    case 1: ok = read_dialogue_info_table(r).has_value(); break;
    case 2: ok = read_topic_table(r).has_value(); break;
    case 3: ok = read_camera_shot_table(r).has_value(); break;
    case 4: ok = read_conditioned_list_table(r).has_value(); break;
    case 5: ok = read_idle_tree(r).has_value(); break;
    case 6: ok = read_relation_table(r).has_value(); break;
    case 7: ok = read_code_triples_table(r).has_value(); break;
    case 8: ok = read_code_texts_table(r).has_value(); break;
    case 9: ok = read_ordered_id_list_table(r).has_value(); break;
    case 10: ok = read_short_sextet_table(r).has_value(); break;
    default: ok = read_optional_id_list(r).has_value(); break;
  }
  if (ok) ziz::ignore(r.expect_end(), "the fuzzer looks for crashes and overruns, not for the verdict");
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
