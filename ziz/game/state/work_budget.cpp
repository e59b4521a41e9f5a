/*
 * Sizes up a command's work and books it on the shared step counter. The two measuring functions
 * only read the game and return a count that can be passed to charge_work.
 */
#include "ziz/game/state/work_budget.hpp"

#include <limits>

#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::game {

bool charge_work(Game& game, std::uint64_t elements) {
  if (game.nest_depth > 0) return script::charge_work_steps(game.run_steps, game.config.step_limit, elements);
  // With the largest 64-bit value as limit the steps are still counted, and the result is dropped
  // because the answer here is true regardless.
  script::charge_work_steps(game.run_steps, std::numeric_limits<std::uint64_t>::max(), elements);
  return true;
}

std::uint64_t array_work(const Game& game, const script::ScriptValue& value) {
  const script::ScriptValue::Array* a = value.as_array();
  if (a == nullptr) return 0;
  const script::ArrayEntry* entry = script::array_get(game.arrays, a->id);
  return entry != nullptr ? entry->entries.size() : 0;
}

std::uint64_t form_list_work(const Game& game, std::uint32_t list) {
  // A copy replaces both lists below: a copy of 2 members answers 2, even where the other maps
  // hold 3 and 4.
  if (const auto copy = game.form_list_copies.find(list); copy != game.form_list_copies.end())
    return copy->second.size();
  std::uint64_t members = 0;
  if (const auto it = game.form_lists.find(list); it != game.form_lists.end()) members += it->second.size();
  if (const auto it = game.data.form_lists.find(list); it != game.data.form_lists.end()) members += it->second.size();
  return members;
}

}  // namespace ziz::game
