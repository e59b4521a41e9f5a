/*
 * Reads and edits crafting recipes for script commands without touching the loaded game data.
 * Reads go through `form_info_entry`, which prefers a recipe's edited copy, and writes go through
 * `recipe_record_mut`, which makes that copy on first use. Skill levels and categories set by
 * scripts live in separate tables that are consulted before the recipe itself. The commands in
 * `lutana` are thin callers of shared helpers, with a member pointer choosing the input or the
 * output list. Setters answer 0 in every case, so a script learns of a refused call only by
 * reading back.
 */
#include "ziz/game/extender/nvse_lutana/recipes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_arrays.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using Items = std::vector<snap::U32I32Pair>;
using List = Items snap::RecipeData::*;
// Pointers to members let one helper serve both lists; `recipe->*list` picks the list at the point
// of use.
constexpr List INPUTS = &snap::RecipeData::pairs_a;
constexpr List OUTPUTS = &snap::RecipeData::pairs_b;

Items::iterator first_of(Items& items, FormId form) {
  return std::ranges::find(items, form, &snap::U32I32Pair::id);
}

// Calling this already creates the edited copy, even if the caller then finds nothing to change.
// The helpers below therefore check their other arguments first.
snap::RecipeData* recipe_mut(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return id ? recipe_record_mut(c.game, *id) : nullptr;
}

// The recipes of the game data, in id order, that use the form as an
// input and, with a filter, sit in its category or subcategory.
std::vector<FormId> recipes_using_ids(const LutanaCall& c, FormId form) {
  // An argument that yields no form counts as no filter, not as a filter that nothing matches.
  const std::optional<FormId> filter = c.form(1);
  std::vector<FormId> ids;
  ids.reserve(c.game.data.recipes.size());
  for (const auto& entry : c.game.data.recipes) ids.push_back(entry.first);
  // Sorting makes the answer independent of the order in which the container yields its entries.
  std::ranges::sort(ids);
  std::erase_if(ids, [&](FormId id) {
    const snap::RecipeData* recipe = form_info_entry(c.game, id);
    // Ids come from the game data but the inputs come from the edited view, so a recipe whose
    // input a script removed drops out, and one that gained the input is found.
    if (recipe == nullptr || std::ranges::find(recipe->pairs_a, form, &snap::U32I32Pair::id) == recipe->pairs_a.end())
      return true;
    return filter && !recipe_in_category(c.game, id, *filter);
  });
  return ids;
}

CommandResult add_item(const LutanaCall& c, List list) {
  if (c.args.size() < 3) return lutana_number(0);
  const std::optional<FormId> form = c.form(1);
  const std::optional<std::int32_t> count = c.bounded_i32(2);
  if (!form || !count) return lutana_number(0);
  if (snap::RecipeData* recipe = recipe_mut(c)) {
    Items& items = recipe->*list;
    // The new entry goes to the front because the other helpers act on the first match. Adding 7
    // of a form already listed with 2 makes the count read 7, and removing it once brings the 2
    // back.
    items.insert(items.begin(), snap::U32I32Pair{*form, *count});
  }
  return lutana_number(0);
}

CommandResult remove_item(const LutanaCall& c, List list) {
  const std::optional<FormId> form = c.form(1);
  if (!form) return lutana_number(0);
  if (snap::RecipeData* recipe = recipe_mut(c)) {
    Items& items = recipe->*list;
    // Takes out one entry only; a later duplicate of the same form stays and becomes the one that
    // is read.
    if (auto it = first_of(items, *form); it != items.end()) items.erase(it);
  }
  return lutana_number(0);
}

CommandResult replace_item(const LutanaCall& c, List list) {
  const std::optional<FormId> old_form = c.form(1);
  const std::optional<FormId> new_form = c.form(2);
  if (!old_form || !new_form) return lutana_number(0);
  if (snap::RecipeData* recipe = recipe_mut(c)) {
    Items& items = recipe->*list;
    // Only the id changes, so the new form inherits the old entry's count and its position in the
    // list.
    if (auto it = first_of(items, *old_form); it != items.end()) it->id = *new_form;
  }
  return lutana_number(0);
}

CommandResult item_count(const LutanaCall& c, List list) {
  const std::optional<FormId> id = c.form(0);
  const std::optional<FormId> form = c.form(1);
  // Reads use the view, so asking for a count never creates an edited copy. A missing recipe, form
  // or entry all give 0.
  const snap::RecipeData* recipe = id ? form_info_entry(c.game, *id) : nullptr;
  if (recipe == nullptr || !form) return lutana_number(0);
  const Items& items = recipe->*list;
  auto it = std::ranges::find(items, *form, &snap::U32I32Pair::id);
  return lutana_number(it == items.end() ? 0 : it->count);
}

CommandResult set_item_count(const LutanaCall& c, List list) {
  if (c.args.size() < 3) return lutana_number(0);
  const std::optional<FormId> form = c.form(1);
  const std::optional<std::int32_t> count = c.bounded_i32(2);
  if (!form || !count) return lutana_number(0);
  if (snap::RecipeData* recipe = recipe_mut(c)) {
    Items& items = recipe->*list;
    if (auto it = first_of(items, *form); it != items.end()) it->count = *count;
  }
  return lutana_number(0);
}

}  // namespace

const snap::RecipeData* form_info_entry(const Game& game, FormId recipe) {
  if (auto it = game.recipe_edits.find(recipe); it != game.recipe_edits.end()) return &it->second;
  auto it = game.data.recipes.find(recipe);
  return it == game.data.recipes.end() ? nullptr : &it->second;
}

snap::RecipeData* recipe_record_mut(Game& game, FormId recipe) {
  if (auto it = game.recipe_edits.find(recipe); it != game.recipe_edits.end()) return &it->second;
  auto it = game.data.recipes.find(recipe);
  if (it == game.data.recipes.end()) return nullptr;
  // Copies the whole record, so fields no script has touched keep their loaded values. Later calls
  // find the copy above and return that same one, which lets edits add up.
  return &game.recipe_edits.emplace(recipe, it->second).first->second;
}

std::uint32_t recipe_skill_level(const Game& game, FormId recipe) {
  // This table has to win over the record: it still holds the level when the requirement has been
  // removed, and for recipes that never had one.
  if (auto it = game.recipe_skill_levels.find(recipe); it != game.recipe_skill_levels.end()) return it->second;
  const snap::RecipeData* view = form_info_entry(game, recipe);
  return view != nullptr && view->requirement ? view->requirement->second : 0;
}

std::optional<FormId> recipe_category_of(const Game& game, FormId recipe, bool sub) {
  if (const ExtenderModuleState* side = module_state_if(game)) {
    auto it = side->recipe_categories.find({recipe, sub ? 1 : 0});
    // A category set by a script is returned at once, without a look at the record. The key pairs
    // the recipe id with 0 for category or 1 for subcategory, so the two are overridden
    // independently.
    if (it != side->recipe_categories.end()) return it->second;
  }
  const snap::RecipeData* view = form_info_entry(game, recipe);
  if (view == nullptr) return std::nullopt;
  return sub ? view->form_b : view->form_a;
}

bool recipe_in_category(const Game& game, FormId recipe, FormId category) {
  // An empty optional never equals an id, so a recipe without a category matches no filter.
  return recipe_category_of(game, recipe, false) == category || recipe_category_of(game, recipe, true) == category;
}

namespace lutana {

CommandResult form_recipes(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  // Without a form this still builds an empty array, whereas `form_recipe_outputs` answers array
  // id 0 when it has nothing to list.
  return CommandResult{array_from_forms(c.game, form ? recipes_using_ids(c, *form) : std::vector<FormId>{})};
}

CommandResult form_recipe_outputs(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  if (!form) return CommandResult{script::ScriptValue::array(0)};
  std::vector<FormId> outputs;
  HashSet<FormId> seen;
  // The view can be dereferenced unchecked because `recipes_using_ids` keeps only ids for which it
  // exists. `seen` drops repeats while `outputs` preserves the order of first appearance.
  for (FormId id : recipes_using_ids(c, *form))
    for (const snap::U32I32Pair& output : form_info_entry(c.game, id)->pairs_b)
      if (seen.insert(output.id).second) outputs.push_back(output.id);
  if (outputs.empty()) return CommandResult{script::ScriptValue::array(0)};
  return CommandResult{array_from_forms(c.game, std::move(outputs))};
}

CommandResult add_recipe_input(const LutanaCall& c) { return add_item(c, INPUTS); }
CommandResult add_recipe_output(const LutanaCall& c) { return add_item(c, OUTPUTS); }
CommandResult remove_recipe_input(const LutanaCall& c) { return remove_item(c, INPUTS); }
CommandResult remove_recipe_output(const LutanaCall& c) { return remove_item(c, OUTPUTS); }
CommandResult replace_recipe_input(const LutanaCall& c) { return replace_item(c, INPUTS); }
CommandResult replace_recipe_output(const LutanaCall& c) { return replace_item(c, OUTPUTS); }
CommandResult recipe_input_count(const LutanaCall& c) { return item_count(c, INPUTS); }
CommandResult recipe_output_count(const LutanaCall& c) { return item_count(c, OUTPUTS); }
CommandResult set_recipe_input_count(const LutanaCall& c) { return set_item_count(c, INPUTS); }
CommandResult set_recipe_output_count(const LutanaCall& c) { return set_item_count(c, OUTPUTS); }

CommandResult recipe_required_skill(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  const snap::RecipeData* recipe = id ? form_info_entry(c.game, *id) : nullptr;
  return lutana_number(recipe != nullptr && recipe->requirement ? recipe->requirement->first : -1);
}

// A negative skill removes the requirement; the level stays what it read.
CommandResult set_recipe_required_skill(const LutanaCall& c) {
  const auto* n = c.num(1);
  const std::optional<FormId> id = c.form(0);
  if (n == nullptr || !std::isfinite(n->value) || !id) return lutana_number(0);
  snap::RecipeData* recipe = recipe_record_mut(c.game, *id);
  if (recipe == nullptr) return lutana_number(0);
  const double v = std::trunc(n->value);
  // The level must be read before the requirement is replaced or reset, since it may exist only
  // there. With skill 45 and level 30, setting -1 removes the requirement and the next lines still
  // save 30.
  const std::uint32_t level = recipe_skill_level(c.game, *id);
  // Truncation comes first, so -0.5 becomes negative zero, passes this test and sets skill 0.
  // Skills above the 16-bit range saturate: 70000 is stored as 65535.
  if (v >= 0) recipe->requirement = snap::RecipeRequirement{saturate_cast<std::uint16_t>(v), level};
  else recipe->requirement.reset();
  c.game.recipe_skill_levels[*id] = level;
  return lutana_number(0);
}

CommandResult recipe_required_skill_level(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return lutana_number(id ? recipe_skill_level(c.game, *id) : 0);
}

CommandResult set_recipe_required_skill_level(const LutanaCall& c) {
  const auto* n = c.num(1);
  const std::optional<FormId> id = c.form(0);
  if (n == nullptr || !std::isfinite(std::trunc(n->value)) || !id) return lutana_number(0);
  snap::RecipeData* recipe = recipe_record_mut(c.game, *id);
  if (recipe == nullptr) return lutana_number(0);
  const auto level = saturate_cast<std::uint32_t>(n->value);
  // A level alone does not create a requirement. It is remembered in the table below and goes into
  // the requirement once a skill is set.
  if (recipe->requirement) recipe->requirement->second = level;
  c.game.recipe_skill_levels[*id] = level;
  return lutana_number(0);
}

}  // namespace lutana

}  // namespace ziz::game
