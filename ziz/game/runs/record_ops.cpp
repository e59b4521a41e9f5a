/*
 * Answers two lookups for scripts: a weapon's animation type and a record's text field. Both
 * prefer what the running game has changed over the game data. For an actor, the weapon is chosen
 * first and its type is then translated by the same function that serves a bare weapon.
 */
#include "ziz/game/runs/record_ops.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::uint64_t weapon_anim_type_of(const Game& game, std::optional<FormId> weapon) {
  if (!weapon) return 1;
  const std::optional<std::int64_t> type = weapon_animation_code(game, *weapon);
  if (!type) return 1;
  const std::int64_t v = *type;
  // The records number the types apart from the script functions.
  if (v >= 0 && v <= 2) return static_cast<std::uint64_t>(v + 1);
  // From here the numberings part: 3 and 4 share one result, as do 5 and 7.
  if (v == 3 || v == 4) return 4;
  if (v == 5 || v == 7) return 5;
  if (v == 6) return 6;
  // 8 to 12 become 7 to 11, so 10 gives 9, the same as 13 below.
  if (v >= 8 && v <= 12) return static_cast<std::uint64_t>(v - 1);
  if (v == 13) return 9;
  return 0;
}

std::optional<std::string> esm_field_path(const Game& game, FormId form, std::string_view tag) {
  std::string key(tag);
  key += '/';
  // The key is the tag with nothing after the slash, as "FULL/"; an edit that holds no text falls
  // through.
  if (const ScriptValue* edit = game.field_edits.find(form, key); edit != nullptr)
    if (const auto* text = edit->as_str()) return text->text;
  const bool full = tag == "FULL";
  if (full)
    if (auto it = game.name_edits.find(form); it != game.name_edits.end()) return it->second;
  if (const esm::Value* v = record_value(game.data, form, tag, ""); v != nullptr && v->is_string())
    return v->get<std::string>();
  if (full)
    if (auto it = game.data.display_names.find(form); it != game.data.display_names.end()) return it->second;
  return std::nullopt;
}

std::uint64_t weapon_anim_type(Game& game, FormId actor) {
  std::optional<FormId> weapon;
  // An override of 0 counts as none.
  if (actor == PLAYER_REF && game.player_weapon_override.value_or(0) != 0) weapon = game.player_weapon_override;
  if (!weapon) weapon = has_equipped_weapon(game, actor);
  if (!weapon)
    if (const ActorEntry* entry = actor_entry(game, actor)) weapon = entry->drawn_weapon;
  return weapon_anim_type_of(game, weapon);
}

}  // namespace ziz::game
