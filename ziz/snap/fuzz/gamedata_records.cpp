// Reads the plugin record store and the text, actor, quest and list records
// of the game data from arbitrary bytes: the first byte picks the reader,
// the rest is its stream, handed out in chunks whose sizes the bytes after
// the first choose, so that values span the reader's refills.
//
// fuzz limits: -max_len=65536 -- records of the game data, in chunks
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "ziz/base/result.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"
#include "ziz/snap/gamedata/json_text.hpp"
#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/messages.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"
#include "ziz/snap/gamedata/quests.hpp"
#include "ziz/snap/gamedata/small_records.hpp"

using namespace ziz::snap;

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> in(data + 1, size - 1);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  bool ok = false;
  switch (data[0] % 16) {
    case 0: ok = read_plugin_records(r).has_value(); break;
    case 1: ok = read_schema(r).has_value(); break;
    case 2:
      ziz::ignore(parse_json_text(std::string_view(reinterpret_cast<const char*>(in.data()), in.size())),
                  "the fuzzer looks for crashes and overruns, not for the verdict");
      return 0;
    case 3: ok = read_message_map(r).has_value(); break;
    case 4: ok = read_terminal_map(r).has_value(); break;
    case 5: ok = read_note_map(r).has_value(); break;
    case 6: ok = read_caravan_card_map(r).has_value(); break;
    case 7: ok = read_actor_value_text_map(r).has_value(); break;
    case 8: ok = read_four_flag_record_map(r).has_value(); break;
    case 9: ok = read_i32_u32_list_map(r).has_value(); break;
    case 10: ok = read_actor_base_map(r).has_value(); break;
    case 11: ok = read_quest_map(r).has_value(); break;
    case 12: ok = read_leveled_list_map(r).has_value(); break;
    case 13: ok = read_casino_map(r).has_value(); break;
    case 14: ok = read_record_list_104(r).has_value(); break;
    default: ok = read_typedef(r).has_value(); break;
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
