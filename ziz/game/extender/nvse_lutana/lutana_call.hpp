#pragma once
// What the families of table entry 8 share: one call's arguments with its
// calling reference, and the rules every command reads its arguments by.

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct LutanaCall {
  Game& game;
  std::span<const script::ScriptValue> args;
  std::optional<FormId> caller;

  // A form argument by the extender's rule (a non-zero reference, or a
  // whole number from 1 capped at 4294967295).
  std::optional<FormId> form(std::size_t i) const;
  std::optional<FormId> form_or_caller(std::size_t i) const;
  const script::ScriptValue::Num* num(std::size_t i) const;
  // A number cut toward zero into 64 bits, NaN 0; none for another kind.
  std::optional<std::int64_t> whole(std::size_t i) const;
  // A finite number cut toward zero into the signed 32-bit range.
  std::optional<std::int32_t> bounded_i32(std::size_t i) const;
  // A finite number clamped to the largest 32-bit float either way.
  std::optional<double> bounded_real(std::size_t i) const;
  // A number other than 0, NaN included.
  bool switch_on(std::size_t i) const;
};

script::CommandResult lutana_number(double x);
script::CommandResult lutana_reference(FormId id);

// The families; each answers one command of its table.
#define ZIZ_LUTANA_COMMAND(fn) script::CommandResult fn(const LutanaCall& c)
namespace lutana {
// Recipes.
ZIZ_LUTANA_COMMAND(form_recipes);
ZIZ_LUTANA_COMMAND(form_recipe_outputs);
ZIZ_LUTANA_COMMAND(add_recipe_input);
ZIZ_LUTANA_COMMAND(add_recipe_output);
ZIZ_LUTANA_COMMAND(remove_recipe_input);
ZIZ_LUTANA_COMMAND(remove_recipe_output);
ZIZ_LUTANA_COMMAND(replace_recipe_input);
ZIZ_LUTANA_COMMAND(replace_recipe_output);
ZIZ_LUTANA_COMMAND(recipe_input_count);
ZIZ_LUTANA_COMMAND(recipe_output_count);
ZIZ_LUTANA_COMMAND(set_recipe_input_count);
ZIZ_LUTANA_COMMAND(set_recipe_output_count);
ZIZ_LUTANA_COMMAND(recipe_required_skill);
ZIZ_LUTANA_COMMAND(set_recipe_required_skill);
ZIZ_LUTANA_COMMAND(recipe_required_skill_level);
ZIZ_LUTANA_COMMAND(set_recipe_required_skill_level);
// Casinos and challenges.
ZIZ_LUTANA_COMMAND(casino_shuffle_percent);
ZIZ_LUTANA_COMMAND(casino_bj_payout);
ZIZ_LUTANA_COMMAND(casino_num_decks);
ZIZ_LUTANA_COMMAND(casino_max_winnings);
ZIZ_LUTANA_COMMAND(casino_bj17_stand);
ZIZ_LUTANA_COMMAND(casino_reel_stops);
ZIZ_LUTANA_COMMAND(set_casino_shuffle_percent);
ZIZ_LUTANA_COMMAND(set_casino_bj_payout);
ZIZ_LUTANA_COMMAND(set_casino_num_decks);
ZIZ_LUTANA_COMMAND(set_casino_max_winnings);
ZIZ_LUTANA_COMMAND(set_casino_bj17_stand);
ZIZ_LUTANA_COMMAND(set_casino_reel_stops);
ZIZ_LUTANA_COMMAND(challenge_type);
ZIZ_LUTANA_COMMAND(challenge_form1);
ZIZ_LUTANA_COMMAND(challenge_form2);
ZIZ_LUTANA_COMMAND(challenge_flags);
ZIZ_LUTANA_COMMAND(challenge_value1);
ZIZ_LUTANA_COMMAND(challenge_value2);
ZIZ_LUTANA_COMMAND(challenge_value3);
ZIZ_LUTANA_COMMAND(challenge_interval);
ZIZ_LUTANA_COMMAND(challenge_threshold);
ZIZ_LUTANA_COMMAND(set_challenge_form1);
ZIZ_LUTANA_COMMAND(set_challenge_form2);
ZIZ_LUTANA_COMMAND(set_challenge_flags);
ZIZ_LUTANA_COMMAND(set_challenge_value1);
ZIZ_LUTANA_COMMAND(set_challenge_value2);
ZIZ_LUTANA_COMMAND(set_challenge_value3);
ZIZ_LUTANA_COMMAND(set_challenge_interval);
ZIZ_LUTANA_COMMAND(set_challenge_threshold);
// Zones, cells, worldspaces and water.
ZIZ_LUTANA_COMMAND(zone);
ZIZ_LUTANA_COMMAND(zone_flag);
ZIZ_LUTANA_COMMAND(set_zone_flag);
ZIZ_LUTANA_COMMAND(cell_coords);
ZIZ_LUTANA_COMMAND(cell_water_form);
ZIZ_LUTANA_COMMAND(cell_water_height);
ZIZ_LUTANA_COMMAND(set_cell_water_height);
ZIZ_LUTANA_COMMAND(water_form_effect);
ZIZ_LUTANA_COMMAND(world_parent_world);
// Flags, playable state, aggro radius and combat style.
ZIZ_LUTANA_COMMAND(form_flag);
ZIZ_LUTANA_COMMAND(set_form_flag);
ZIZ_LUTANA_COMMAND(service_flag);
ZIZ_LUTANA_COMMAND(set_service_flag);
ZIZ_LUTANA_COMMAND(is_playable);
ZIZ_LUTANA_COMMAND(set_is_playable);
ZIZ_LUTANA_COMMAND(aggro_radius);
ZIZ_LUTANA_COMMAND(set_aggro_radius);
ZIZ_LUTANA_COMMAND(combat_style);
// Record fields of lights, load screens, activators and weapons.
ZIZ_LUTANA_COMMAND(radius);
ZIZ_LUTANA_COMMAND(set_radius);
ZIZ_LUTANA_COMMAND(load_screen_type);
ZIZ_LUTANA_COMMAND(set_load_screen_type);
ZIZ_LUTANA_COMMAND(activator_radio_station);
ZIZ_LUTANA_COMMAND(set_activator_radio_station);
ZIZ_LUTANA_COMMAND(set_activator_sound_looping);
ZIZ_LUTANA_COMMAND(set_activator_sound_activate);
ZIZ_LUTANA_COMMAND(set_weapon_kill_impulse);
ZIZ_LUTANA_COMMAND(set_weapon_impulse_distance);
ZIZ_LUTANA_COMMAND(set_weapon_crit_flags);
ZIZ_LUTANA_COMMAND(set_weapon_vats_effect);
}  // namespace lutana
#undef ZIZ_LUTANA_COMMAND

}  // namespace ziz::game
