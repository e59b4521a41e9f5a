#include <algorithm>
#include <cmath>
#include <set>

#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// ShowBarterMenuBlacklist and ShowBarterMenuWhitelist.
ScriptValue barter_menu(Itr2Call& call) {
  const std::optional<FormId> list = call.form(0);
  if (!list || !value_is_form_list(1, *list, call.game.data) || !call.actor_receiver) return num(0);
  itr2_state(call.game).barter_filter = BarterFilter{*list, call.name == "showbartermenuwhitelist"};
  // Unlike ShowBarterMenu the modifier keeps the whole 32-bit range.
  const std::int32_t modifier = call.args.size() >= 2 ? saturate_cast<std::int32_t>(call.number_or(1, 0)) : 0;
  call.game.barter_requests.push_back(BarterRequest{*call.receiver, modifier});
  return num(1);
}

namespace {

bool recipe_available(Game& game, FormId id, const snap::RecipeData& recipe) {
  // A condition list a script edited is the one the recipe is judged by; a
  // copy, as the evaluation may edit it again.
  const snap::ConditionList* edited = edited_conditions(game, ConditionKey{0, id, 0, 0});
  const snap::ConditionList conditions = edited != nullptr ? *edited : recipe.conditions;
  if (!conditions.empty()) {
    const std::vector<ConditionResult> results =
        evaluate_conditions(game, conditions, PLAYER_REF, std::nullopt, "GetAvailableRecipes");
    if (!conditions_pass(results)) return false;
  }
  if (recipe.requirement) {
    Result<double> skill = actor_value(game, PLAYER_REF, recipe.requirement->first);
    const double have = std::clamp(std::floor(skill ? *skill : 0), 0.0, 4294967295.0);
    if (have < recipe.requirement->second) return false;
  }
  std::map<FormId, std::int64_t> held;
  for (const snap::U32I32Pair& p : recipe.pairs_a)
    if (!held.contains(p.id)) {
      sim::SimResult<std::int32_t> n = sim::item_count(game.sim, PLAYER_REF, p.id);
      held[p.id] = n ? *n : 0;
    }
  return std::ranges::all_of(recipe.pairs_a,
                             [&](const snap::U32I32Pair& p) { return held[p.id] >= std::max(p.count, 0); });
}

}  // namespace

ScriptValue available_recipes(Itr2Call& call) {
  Game& game = call.game;
  std::optional<FormId> category = call.form(0);
  if (category && !game.data.recipe_categories.contains(*category)) category.reset();
  // Recipes as the running game has them: a script's edited copy and the
  // category it set come before the game data's record.
  std::vector<FormId> ids;
  for (const auto& entry : game.data.recipes)
    if (!category || recipe_in_category(game, entry.first, *category)) ids.push_back(entry.first);
  std::ranges::sort(ids);
  std::vector<ScriptValue> out;
  for (FormId id : ids) {
    const snap::RecipeData* view = form_info_entry(game, id);
    if (view == nullptr) continue;
    // A copy: the conditions may run scripts that edit the recipe.
    const snap::RecipeData recipe = *view;
    if (recipe_available(game, id, recipe)) out.push_back(ref(id));
  }
  return new_array_from_values(game, std::move(out));
}

ScriptValue start_new_game(Itr2Call& call) {
  itr2_state(call.game).new_game_requested = true;
  return num(1);
}

ScriptValue toggle_all_primitives(Itr2Call& call) {
  bool& shown = itr2_state(call.game).show_primitives;
  shown = !shown;
  return num(0);
}

}  // namespace ziz::game
