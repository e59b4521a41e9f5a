/*
 * Lets the input bytes choose which reader runs next, and drops the decoded values, keeping just
 * whether each read succeeded.
 */
#include "testing/snap_primitive_walk.hpp"

namespace ziz::testing {

using namespace ziz::snap;

std::size_t walk_snap_primitives(SnapReader& r, std::size_t max_steps) {
  std::size_t steps = 0;
  for (; steps < max_steps; ++steps) {
    auto op = read_u8(r);
    if (!op) break;
    bool ok = true;
    // The remainder gives every byte value a meaning: 27 % 16 is 11, a list of u32, while 15 goes
    // to the default case.
    switch (*op % 16) {
      case 0: ok = read_varint(r).has_value(); break;
      case 1: ok = read_u16(r).has_value(); break;
      case 2: ok = read_u32(r).has_value(); break;
      case 3: ok = read_i16(r).has_value(); break;
      case 4: ok = read_i32(r).has_value(); break;
      case 5: ok = read_i64(r).has_value(); break;
      case 6: ok = read_string(r).has_value(); break;
      case 7: ok = read_signature(r).has_value(); break;
      case 8: ok = read_f32(r).has_value(); break;
      case 9: ok = read_fixed64(r).has_value(); break;
      case 10: ok = read_opt_string(r).has_value(); break;
      case 11: ok = read_list(r, by<read_u32>).has_value(); break;
      case 12: ok = read_text_map_pair(r).has_value(); break;
      case 13: ok = read_text_u32_map(r).has_value(); break;
      case 14: ok = read_ordered_set(r, by<read_i32>).has_value(); break;
      default: ok = read_opt_bytes14(r).has_value(); break;
    }
    // Leaving here skips the increment, so the failed step is not counted.
    if (!ok) break;
  }
  return steps;
}

}  // namespace ziz::testing
