#pragma once
// What the files of the other-extender commands share: one call, its
// argument readers, and the groups that answer its names.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::other {

using script::CommandResult;
using script::ScriptValue;

struct Call {
  Game& game;
  const CommandContext& context;
  std::string_view name;
  std::optional<FormId> receiver;
  std::span<const ScriptValue> args;

  std::optional<FormId> form(std::size_t i) const;
  // The form argument, else the receiver, else 0.
  FormId subject(std::size_t i) const;
  // A number argument as a whole number, saturating, NaN 0.
  std::optional<std::int64_t> integer(std::size_t i) const;
  // A number argument other than 0 (NaN counts).
  bool flag(std::size_t i) const;
  const ScriptValue* arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
  const std::string* text(std::size_t i) const;
  // The form a reference stands for, else the id itself.
  FormId base_of(FormId id) const;
};

inline CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
inline CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
inline CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }

// The commands of the module's list, by the file that answers them.
// Scripts, form flags and form data (nvse_other_commands.cpp).
CommandResult set_script(const Call& call);
CommandResult run_script(const Call& call);
CommandResult has_script_command(const Call& call);
CommandResult num_explicit_refs(const Call& call);
CommandResult nth_explicit_ref(const Call& call);
CommandResult for_each_in_list(const Call& call);
CommandResult paired(const Call& call);
CommandResult flags_low(const Call& call);
CommandResult flags_high(const Call& call);
CommandResult set_flags_half(const Call& call);
CommandResult hair_or_eyes_flags(const Call& call);
CommandResult set_hair_or_eyes_flags(const Call& call);
CommandResult set_editor_id(const Call& call);
CommandResult is_form_type(const Call& call);
CommandResult permanent(const Call& call);
CommandResult set_permanent(const Call& call);
CommandResult set_is_power_armor_command(const Call& call);
CommandResult set_is_control(const Call& call);
CommandResult set_nth_faction_rank_name(const Call& call);
CommandResult default_forms_command(const Call& call);
CommandResult nth_default_form(const Call& call);
CommandResult set_nth_default_form(const Call& call);
CommandResult base_spell_list_lev_spells(const Call& call);
CommandResult add_spell_quietly(const Call& call);

// Model and icon paths, AI package lists (paths_packages.cpp).
CommandResult set_model_path(const Call& call);
CommandResult set_icon_path(const Call& call);
CommandResult set_scope_model_path(const Call& call);
CommandResult set_biped_path(const Call& call);
CommandResult biped_icon_path(const Call& call);
CommandResult scope_model_path(const Call& call);
CommandResult edit_package_list(const Call& call);
CommandResult package_location(const Call& call);

// The player's controls and hotkeys, doors, references and the console (controls_refs.cpp).
CommandResult set_player_controls_alt(const Call& call);
CommandResult player_controls_disabled_alt(const Call& call);
CommandResult hotkey_item(const Call& call);
CommandResult door_teleport(const Call& call);
CommandResult set_door_teleport(const Call& call);
CommandResult open_key(const Call& call);
CommandResult set_open_key(const Call& call);
CommandResult add_item_ownership(const Call& call);
CommandResult add_item_health_percent_owner(const Call& call);
CommandResult is_actor_detected(const Call& call);
CommandResult crosshair_ref(const Call& call);
CommandResult crosshair_ref_ex(const Call& call);
CommandResult object_under_reticle(const Call& call);
CommandResult parent_cell_owning_faction_required_rank(const Call& call);
CommandResult set_equipped_weapon_mod_flags(const Call& call);
CommandResult set_player_current_ammo_rounds(const Call& call);
CommandResult sold_item_inv_ref(const Call& call);
CommandResult fly_cam(const Call& call);
CommandResult end_vats_cam(const Call& call);
CommandResult console_echo(const Call& call);
CommandResult set_console_echo(const Call& call);
CommandResult console_output_file_name(const Call& call);
CommandResult fallout_directory(const Call& call);
CommandResult local_map_pictures(const Call& call);

// The active quest's objective (objectives.cpp).
CommandResult current_objective(const Call& call);
CommandResult current_quest_objective_teleport_links(const Call& call);

}  // namespace ziz::game::other
