#pragma once
// The call both halves of table entry 19 read, and their commands.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game::inventory_refs {

using script::CommandResult;
using Args = std::span<const ScriptValue>;

struct Call {
  Call(Game& on, const DispatchCall& call)
      : game(on), context(call.context), name(call.name), receiver(call.receiver), args(call.args) {}

  Game& game;
  const CommandContext& context;
  std::string_view name;
  std::optional<FormId> receiver;
  Args args;
};

using answers::number;
inline CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// A command of the module as the list of commands holds it.
template <CommandResult (*F)(Call&)>
CommandResult on_call(Game& game, const DispatchCall& dispatched) {
  Call call(game, dispatched);
  return F(call);
}

// Inventory references copied, moved and equipped; item health; ammunition.
CommandResult create_temp_ref(Call& call);
CommandResult copy_ir(Call& call);
CommandResult remove_me_ir(Call& call);
CommandResult equip_me(Call& call);
CommandResult equip_item2(Call& call);
CommandResult get_current_health(Call& call);
CommandResult set_current_health(Call& call);
CommandResult equipped_health(Call& call);
CommandResult set_equipped_health(Call& call);
CommandResult has_ammo_equipped(Call& call);
CommandResult weapon_can_use_ammo(Call& call);
CommandResult equipped_weapon_can_use_ammo(Call& call);
CommandResult equipped_weapon_uses_ammo_list(Call& call);
CommandResult is_equipped_ammo_in_list(Call& call);
CommandResult player_current_ammo(Call& call);
CommandResult player_ammo_rounds(Call& call);

// Reference ids, age classes, item flags, head parts, leveled lists, the
// loaded grid, heading angles, script variables.
CommandResult build_ref(Call& call);
CommandResult get_self_alt(Call& call);
CommandResult age_class(Call& call);
CommandResult set_quest_item(Call& call);
CommandResult set_is_playable(Call& call);
CommandResult head_parts(Call& call);
CommandResult leveled_refs(Call& call);
CommandResult in_grid(Call& call);
CommandResult in_grid_in_cell(Call& call);
CommandResult local_ref_index(Call& call);
CommandResult heading_angle_x(Call& call);
CommandResult reset_variables(Call& call);
CommandResult grids_to_load(Call& call);
CommandResult compare_scripts(Call& call);

}  // namespace ziz::game::inventory_refs
