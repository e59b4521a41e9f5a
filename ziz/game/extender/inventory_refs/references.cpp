// Reference ids built from a plugin index, the calling script's own
// reference, age classes, quest-item and playable flags, head parts,
// leveled-list members, the loaded grid, heading angles and the reset of a
// script's variables.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/race_forms.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/inventory_refs/ir_call.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/dialogue/leveled.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::inventory_refs {

namespace {

// Bounds the number of cells that one grid test can gather, whatever radius a script passes.
constexpr std::int64_t MAX_GRID_RADIUS = 8;

using readers::integer_arg;

// A missing argument is false, so the flag commands below clear their flag when called without
// one.
bool truth(Args args, std::size_t i) { return i < args.size() && value_truthy(args[i]); }

CommandResult refs(Game& game, const std::vector<FormId>& ids) {
  std::vector<ScriptValue> values;
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

}  // namespace

CommandResult build_ref(Call& call) {
  const std::optional<std::int64_t> mod = integer_arg(call.args, 0);
  if (!mod || *mod < 0) return ref(0);
  std::uint32_t low = 0;
  // A second argument that is missing or not a number leaves the low part at 0.
  if (const auto* n = call.args.size() > 1 ? call.args[1].as_num() : nullptr) {
    const double x = n->value;
    // Only the low 24 bits are kept, so 0x1000005 gives 5. A number of 2^63 or more gives
    // 0xFFFFFF.
    low = x >= 9223372036854775808.0 ? 0xFFFFFF : static_cast<std::uint32_t>(saturate_cast<std::int64_t>(x) & 0xFFFFFF);
  }
  // The index becomes the top byte: index 2 with low part 0x1234 gives 0x02001234. The mask drops
  // whatever passes 32 bits, so index 257 ends up as 1.
  const FormId id = static_cast<FormId>((static_cast<std::uint64_t>(*mod) << 24) & 0xFFFFFFFFu) | low;
  // The id is handed out only if it names something: the player, a record, or a reference the
  // simulation can open.
  if (id == PLAYER_REF || record_type(call.game.data, id) || sim::ref_mut(call.game.sim, id)) return ref(id);
  return ref(0);
}

CommandResult age_class(Call& call) {
  const std::optional<FormId> actor = arg_form_id(call.args, 0) ? arg_form_id(call.args, 0) : call.receiver;
  if (!actor) return number(-1);
  // The record type is looked up on the form a clone was made from, so a cloned NPC passes the
  // test below.
  const FormId base = clone_source(call.game, resolve_form_id(call.game, *actor).value_or(*actor));
  auto type = record_type(call.game.data, base);
  if (type != std::optional<std::string>("NPC_")) return number(-1);
  std::optional<FormId> race = actor_race(call.game, *actor);
  if (!race) return number(-1);
  // An older or younger race a script set (SetRaceAgeRace), else the game
  // data's.
  const bool older = age_race_of(call.game, *race, false).has_value();
  const bool younger = age_race_of(call.game, *race, true).has_value();
  // The class follows from the neighbours the race has. With both an older and a younger race it
  // is in the middle, 1; with only a younger one it is the oldest, 2; with only an older one it is
  // the youngest, 0. A race with neither has no class, -1.
  if (older && younger) return number(1);
  if (younger) return number(2);
  if (older) return number(0);
  return number(-1);
}

namespace {

// The flag is the first argument of both callers, so the form is the second. Without it the
// receiver is meant, and with neither the target is 0.
FormId flag_target(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 1) ? arg_form_id(call.args, 1) : call.receiver;
  if (!form) return 0;
  return resolve_form_id(call.game, *form).value_or(*form);
}

}  // namespace

CommandResult set_quest_item(Call& call) {
  // False is stored as well instead of erasing the entry, so a flag set to false stays distinct
  // from one that was never set.
  call.game.sim.quest_objects.insert_or_assign(flag_target(call), truth(call.args, 0));
  return number(0);
}

CommandResult set_is_playable(Call& call) {
  const FormId form = flag_target(call);
  // Weapons, and clones of weapons, are left as they are although the command still answers 0. A
  // form whose type is not known goes through.
  auto type = call.game.data.record_types.find(clone_source(call.game, form));
  if (type == call.game.data.record_types.end() || type->second != snap::Signature{'W', 'E', 'A', 'P'})
    set_form_playable(call.game, form, truth(call.args, 0));
  return number(0);
}

CommandResult head_parts(Call& call) {
  const std::optional<FormId> arg = arg_form_id(call.args, 0);
  FormId s = arg.value_or(call.receiver.value_or(0));
  if (s != 0) s = resolve_form_id(call.game, s).value_or(s);
  // An edited list replaces the record's head parts entirely, even when the edited list is empty.
  if (const ExtenderModuleState* state = module_state_if(call.game))
    if (auto it = state->record_list_edits.find({10, s}); it != state->record_list_edits.end())
      return refs(call.game, it->second);
  std::vector<FormId> out;
  // A clone of an NPC base has the head parts of the record it was made from.
  const std::vector<const esm::Value*> values = record_values(call.game.data, clone_source(call.game, s), "PNAM");
  // The values are walked from last to first, so PNAM entries A, B, C are answered as C, B, A.
  // Empty links are dropped.
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (const FormId id = parse_form_id_value(**it, 0); id != 0) out.push_back(id);
  return refs(call.game, out);
}

CommandResult leveled_refs(Call& call) {
  std::vector<FormId> out;
  if (const std::optional<FormId> list = arg_form_id(call.args, 0))
    if (const std::optional<LeveledListView> view = leveled_list_entries(call.game, *list)) {
      // The entries are paid for before they are copied. A spent budget gives an empty array, as
      // does an argument that is no leveled list.
      if (!charge_work(call.game, view->entries.size())) return refs(call.game, out);
      for (const LeveledEntry& e : view->entries) out.push_back(e.form);
    }
  return refs(call.game, out);
}

namespace {

// Whether a reference is in the loaded grid around the player's cell, or
// around a cell given first (`in_cell`).
CommandResult grid_test(Call& call, bool in_cell) {
  // A cell given first shifts the reference and the radius one place along, hence the paired
  // argument indexes below.
  const std::optional<FormId> centre = in_cell ? arg_form_id(call.args, 0) : reference_cell(call.game, PLAYER_REF);
  const std::optional<FormId> reference = arg_form_id(call.args, in_cell ? 1 : 0);
  // A missing radius counts as 2. Others are brought to the nearest bound: 20 becomes 8 and -3
  // becomes 0.
  const std::int64_t radius =
      std::clamp<std::int64_t>(integer_arg(call.args, in_cell ? 2 : 1).value_or(2), 0, MAX_GRID_RADIUS);
  if (!reference || !centre) return number(0);
  const std::optional<FormId> cell = reference_cell(call.game, *reference);
  if (!cell) return number(0);
  // The same cell is settled before the world data is needed, so this answer holds without any.
  if (*cell == *centre) return number(1);
  const snap::WorldData* world = call.game.sim.world_data;
  if (world == nullptr) return number(0);
  // The grid around the centre as the reference walks take it.
  const std::vector<FormId> around = cells_around(*world, *centre, radius);
  return number(std::ranges::find(around, *cell) != around.end() ? 1 : 0);
}

}  // namespace

CommandResult in_grid(Call& call) { return grid_test(call, false); }
CommandResult in_grid_in_cell(Call& call) { return grid_test(call, true); }

CommandResult local_ref_index(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0) ? arg_form_id(call.args, 0) : call.receiver;
  // Masks off the top byte that build_ref fills from its index: 0x02001234 gives 0x1234.
  return number(form ? *form & 0xFFFFFF : 0);
}

CommandResult heading_angle_x(Call& call) {
  const std::optional<FormId> target = arg_form_id(call.args, 0);
  if (!call.receiver || !target) return number(0);
  const std::optional<Placement> from = ref_placement(call.game, *call.receiver);
  const std::optional<Placement> to = ref_placement(call.game, *target);
  if (!from || !to) return number(0);
  const double dx = double{to->pos[0]} - from->pos[0];
  const double dy = double{to->pos[1]} - from->pos[1];
  const double dz = double{to->pos[2]} - from->pos[2];
  const double h = std::hypot(dx, dy);
  // Two references at the same spot have no direction between them, so the angle is 0.
  if (h == 0 && dz == 0) return number(0);
  // The factor turns radians into degrees and flips the sign, so looking up is negative: a target
  // 100 units away and 100 higher gives -45, one straight above gives -90.
  return number(std::atan2(dz, h) * -57.29577951308232);
}

CommandResult reset_variables(Call& call) {
  const std::optional<ScriptOwner> owner = quest_script(call.game, call.receiver.value_or(0));
  if (!owner) return number(0);
  // Only the variables are emptied; the instance stays in the table. A script without an instance
  // has nothing to reset.
  if (auto it = call.game.instances.find(script_owner_instance(*owner)); it != call.game.instances.end())
    it->second.vars.clear();
  return number(0);
}

// The reference comes from the context of the running script, not from the receiver of the call.
CommandResult get_self_alt(Call& call) { return ref(call.context.self_ref.value_or(0)); }
// Five cells across reach 2 cells each way from the middle, which is the radius grid_test assumes
// when none is given.
CommandResult grids_to_load(Call&) { return number(5); }
CommandResult compare_scripts(Call&) { return number(0); }

}  // namespace ziz::game::inventory_refs
