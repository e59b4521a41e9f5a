// Any text: the readers never crash, and a tree they give writes back as a
// text that reads to the same tree. Read with unique keys, the owning and the
// arena tree accept and refuse the same texts, with the same messages, and
// hold the same values: what folding each object's repeated keys (the last
// value, at the first place) makes of the arena tree read without them.
//
// fuzz limits: -max_len=65536 -- the game-state, sim-state and catalogue texts are read in one pass: 64 KiB shows a path that grows faster than its text

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/json_unique.hpp"

// Each object's repeated keys folded, the slow and plain way.
static ziz::JsonValue folded(const ziz::JsonValue& v) {
  if (const auto* a = v.get_if<ziz::JsonArray>()) {
    ziz::JsonArray out;
    for (const ziz::JsonValue& e : *a) out.push_back(folded(e));
    return out;
  }
  const auto* o = v.get_if<ziz::JsonObject>();
  if (o == nullptr) return v;
  std::map<std::string, std::size_t> at;
  ziz::JsonObject out;
  for (const ziz::JsonMember& m : *o) {
    const auto [it, added] = at.try_emplace(m.key.str(), out.size());
    if (added) out.push_back(ziz::JsonMember{m.key, folded(m.value)});
    else out[it->second].value = folded(m.value);
  }
  return out;
}

static int one_input(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto arena = ziz::parse_json_tree(text);
  auto unique = ziz::parse_json_unique_keys(text);
  auto unique_arena = ziz::parse_json_tree_unique_keys(text);
  if (arena.has_value() != unique.has_value() || unique.has_value() != unique_arena.has_value()) std::abort();
  if (!arena) {
    if (unique.error().message != arena.error().message || unique_arena.error().message != arena.error().message)
      std::abort();
    return 0;
  }
  const ziz::JsonValue tree = arena->root().to_value();
  auto written = ziz::to_json_text(tree);
  if (!written) std::abort();
  auto again = ziz::parse_json_tree(*written);
  if (!again || !(again->root().to_value() == tree)) std::abort();
  if (!(unique_arena->root().to_value() == *unique) || !(*unique == folded(tree))) std::abort();
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
