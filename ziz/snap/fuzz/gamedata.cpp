// Reads game-data tables from arbitrary bytes: the first byte picks the
// table, the rest is its stream, handed out in chunks whose sizes the
// bytes after the first choose, so that values span the reader's refills.
//
// fuzz limits: -max_len=65536 -- a game-data table, in chunks
#include <cstddef>
#include <cstdint>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "ziz/base/result.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/gamedata/perks.hpp"

using namespace ziz::snap;

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> in(data + 1, size - 1);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  bool ok = false;
  switch (data[0] % 16) {
    case 0: ok = read_condition_list(r).has_value(); break;
    case 1: ok = read_package_map(r).has_value(); break;
    case 2: ok = read_idle_marker_map(r).has_value(); break;
    case 3: ok = read_perk_map(r).has_value(); break;
    case 4: ok = read_combat_style_map(r).has_value(); break;
    case 5: ok = read_item_record_map(r).has_value(); break;
    case 6: ok = read_ingestible_map(r).has_value(); break;
    case 7: ok = read_effect_list_map(r).has_value(); break;
    case 8: ok = read_destructible_map(r).has_value(); break;
    case 9: ok = read_challenge_map(r).has_value(); break;
    case 10: ok = read_region_map(r).has_value(); break;
    case 11: ok = read_idle_map(r).has_value(); break;
    case 12: ok = read_recipe_map(r).has_value(); break;
    case 13: ok = read_ref_point_list_map(r).has_value(); break;
    case 14: ok = read_quest_stage_entry(r).has_value(); break;
    default: ok = read_list(r, read_param_enc).has_value(); break;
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
