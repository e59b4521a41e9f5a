#pragma once
// Crafting recipes (RCPE) as the game sees them: a script's edited copy
// first, else the game data's record.

#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/misc_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The recipe view; null when neither the edits nor the game data hold it.
const snap::RecipeData* form_info_entry(const Game& game, FormId recipe);
// The edited copy, made from the game data's record on the first edit;
// null for a recipe the game data lacks.
snap::RecipeData* recipe_record_mut(Game& game, FormId recipe);
// The skill level a script set, else the record's when it requires a skill.
std::uint32_t recipe_skill_level(const Game& game, FormId recipe);
// The recipe's category (`sub` false) or subcategory: the one a script set
// last, else the recipe view's; none when neither has one.
std::optional<FormId> recipe_category_of(const Game& game, FormId recipe, bool sub);
// Whether the recipe sits in the category as its category or subcategory.
bool recipe_in_category(const Game& game, FormId recipe, FormId category);

}  // namespace ziz::game
