/*
 * Answers the script commands listed in COMMANDS. A call enters through ccc_light_commands, which
 * picks the handler by name; the handler checks the receiver and arguments and passes them to a
 * helper or a shared game operation. Unusable input is no error to the script but gives a fixed
 * answer, such as 0, the text NULL, an empty reference or array 0. What has to last between calls,
 * the attached lights and the teammates switched off ammunition use, is kept in jip_state.
 */
#include "ziz/game/extender/ccc_light/ccc_light.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/actor_detail/actor_detail.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/command_services.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/location_names.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference, answers::text;

// Null covers both a missing argument and one that is not text. The pointer borrows from the
// arguments and must not outlive them.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// On for a finite number other than 0.
using readers::finite_nonzero;
// The clamp comes before the cast because converting a double beyond float's range is undefined:
// 1e300 becomes 3.4e38. A missing or non-numeric offset is 0.
float offset_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? static_cast<float>(std::clamp(n->value, -3.4e38, 3.4e38)) : 0.0f;
}

// ---- lights on model nodes ----

std::pair<FormId, std::string> light_key(FormId ref, const std::string& node) { return {ref, ascii_lowercase(node)}; }

// Runs the script command for removing a block, with the reference as its receiver. The answer is
// dropped, so a block that is already gone does not stop the caller.
void remove_light_block(Game& game, FormId ref, const std::string& block) {
  const std::vector<ScriptValue> args{ScriptValue::str(block)};
  (void)call_function_by_name(game, CommandContext{}, "removenifblock", true, ref, args);
}

// Keeps one light for each reference and node. The arguments are checked first, then the old light
// goes, then the new one is attached. A bad argument therefore leaves the old light in place,
// while a node the model lacks is found out only after the old light has gone.
CommandResult attach_light(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* node = text_arg(args, 0);
  const std::optional<FormId> light = arg_form_id(args, 1);
  if (!receiver || node == nullptr || !light || record_type(game.data, *light) != "LIGH") return number(0);
  const std::array<float, 3> offset{offset_arg(args, 2), offset_arg(args, 3), offset_arg(args, 4)};
  auto& lights = jip_state(game).attached_lights;
  // The key holds the node name in lower case, so a script may spell it "BIP01 HEAD" one time and
  // "Bip01 Head" the next and still mean one entry.
  const auto key = light_key(*receiver, *node);
  if (auto it = lights.find(key); it != lights.end()) {
    // Copied out because erasing the entry destroys the string, and the block's name is needed
    // after that. The entry goes before the command runs, so no iterator is held while other code
    // works on the game.
    const std::string old = it->second;
    lights.erase(it);
    remove_light_block(game, *receiver, old);
  }
  // The name is made from the light's id, so light 0x1F gives "PtLight 0x1F". It is also the name
  // by which the block is removed later, which is why it is stored.
  std::string block = fmt::format("PtLight 0x{:X}", *light);
  // The entry is written only after the block is in the model; a failed attach leaves none behind.
  if (!attach_nif_light(game.nif_blocks, *receiver, *node, *light, block, offset)) return number(0);
  jip_state(game).attached_lights.insert_or_assign(key, std::move(block));
  return number(1);
}

// The answer is 0 whether or not a light was there, so a script cannot learn from it what
// happened.
CommandResult remove_light(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* node = text_arg(args, 0);
  if (!receiver || node == nullptr) return number(0);
  auto& lights = jip_state(game).attached_lights;
  if (auto it = lights.find(light_key(*receiver, *node)); it != lights.end()) {
    const std::string block = it->second;
    lights.erase(it);
    remove_light_block(game, *receiver, block);
  }
  return number(0);
}

// ---- positions ----

CommandResult move_to_pos_str(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* given = text_arg(args, 0);
  if (!receiver || given == nullptr) return number(0);
  const std::optional<PositionText> at = parse_pos_text(game, *given);
  if (!at) return number(0);
  // The text carries no rotation, so the reference keeps the one it has, or gets zeros if it has
  // no placement yet.
  const std::optional<Placement> now = ref_placement(game, *receiver);
  const std::array<float, 3> rot = now ? now->rot : std::array<float, 3>{};
  // A worldspace stands for its exterior cell that holds the position.
  const FormId cell =
      sim::exterior_cell_in_worldspace(*game.sim.world_data, at->place, at->pos[0], at->pos[1]).value_or(at->place);
  return number(set_ref_placement(game, *receiver, cell, at->pos, rot) ? 1 : 0);
}

// 88 or 120 ('X', 'x') is x, 89 or 121 y, anything else z.
std::size_t axis_arg(Args args) {
  // Without an argument the axis is z, the same as for one that is not recognised.
  if (args.empty()) return 2;
  if (const ScriptValue::Num* n = args[0].as_num()) {
    // The saturating cast gives a defined result for numbers beyond 64 bits, where a plain cast
    // would not.
    const auto code = saturate_cast<std::int64_t>(n->value);
    if (code == 88 || code == 120) return 0;
    if (code == 89 || code == 121) return 1;
    return 2;
  }
  if (const ScriptValue::Str* s = args[0].as_str()) {
    // The whole trimmed text has to match: " Y " is y, but "xy" falls through to z.
    const std::string t = ascii_lowercase(trim_white_space(s->text));
    if (t == "x") return 0;
    if (t == "y") return 1;
  }
  return 2;
}

// The reputation of the first faction, in the record's order, of the base
// that gives the actor its factions; a script's change of a faction's
// reputation is not read.
std::optional<FormId> faction_reputation_of(const Game& game, FormId actor) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return std::nullopt;
  // The faction list may belong to a template and not to the actor's own base, so the record has
  // to come from this lookup.
  const snap::ActorBaseData* record = template_source(game, *base, actor, TemplateAspect::Factions).record;
  if (record == nullptr) return std::nullopt;
  const auto& reputations = game.data.faction_reputations;  // faction -> reputation
  // A faction without a reputation does not end the search, and the rank held in a faction plays
  // no part.
  for (const snap::FactionRank& f : record->factions)
    if (auto it = reputations.find(f.faction); it != reputations.end()) return it->second;
  return std::nullopt;
}

// Measures across the ground, or height alone when the second argument is 4. From (0, 0, 10) to
// (3, 4, -2) that is 5, or 12 with mode 4. Cells are not compared, so references in different
// cells still get a number from their coordinates.
CommandResult ccc_get_distance(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  const std::optional<Placement> a = ref_placement(game, ref);
  const std::optional<Placement> b = ref_placement(game, *target);
  if (!a || !b) return number(0);
  const ScriptValue::Num* mode = args.size() > 1 ? args[1].as_num() : nullptr;
  // NaN and the infinities are turned away before the cast and count as no mode, which gives the
  // ground distance.
  if (mode != nullptr && std::isfinite(mode->value) && saturate_cast<std::int64_t>(mode->value) == 4)
    return number(std::fabs(b->pos[2] - a->pos[2]));
  const float dx = b->pos[0] - a->pos[0], dy = b->pos[1] - a->pos[1];
  return number(std::hypot(dx, dy));
}

// ---- actors ----

// The last hit is the one the actor's entry keeps, which a loaded game
// carries too.
CommandResult hit_node(Game& game, FormId ref) {
  const std::optional<std::pair<FormId, std::int32_t>> hit = actor_last_hit_part(game, ref);
  if (!hit) return text("NULL");
  // A part that has no node name is answered like an actor that was never hit, with the word NULL.
  const std::optional<std::string> name = hit_part_node_name(game, ref, hit->second);
  return text(name ? *name : "NULL");
}
}  // namespace

namespace {

// The companion-control names only answer.
CommandResult answers_zero(Game&, const DispatchCall&) { return number(0); }
// Answers with an empty reference and not the number 0, so the result has the type of a form.
CommandResult ccc_saved_form(Game&, const DispatchCall&) { return reference(std::nullopt); }

// The set holds the exceptions, so an actor that no script has touched answers 1. Without a
// receiver the answer is 0.
CommandResult get_teammate_using_ammo(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return number(jip_state(game).teammates_without_ammo.contains(*call.receiver) ? 0 : 1);
}

CommandResult set_teammate_using_ammo(Game& game, const DispatchCall& call) {
  if (call.receiver) {
    auto& off = jip_state(game).teammates_without_ammo;
    // Leaving out the argument switches ammunition use off, as do 0 and NaN. Repeating either
    // setting changes nothing.
    if (finite_nonzero(call.args, 0)) off.erase(*call.receiver);
    else off.insert(*call.receiver);
  }
  return number(0);
}

// One value for the whole game; the receiver and arguments are not looked at.
CommandResult get_condition_damage_penalty(Game& game, const DispatchCall&) {
  return number(condition_damage_penalty(game));
}

CommandResult get_hit_node(Game& game, const DispatchCall& call) {
  return call.receiver ? hit_node(game, *call.receiver) : text("NULL");
}

CommandResult attach_light_command(Game& game, const DispatchCall& call) {
  return attach_light(game, call.receiver, call.args);
}

CommandResult remove_light_command(Game& game, const DispatchCall& call) {
  return remove_light(game, call.receiver, call.args);
}

CommandResult ref_to_pos_str(Game& game, const DispatchCall& call) {
  return text(call.receiver ? ref_location_text(game, *call.receiver) : std::string());
}

CommandResult move_to_pos_str_command(Game& game, const DispatchCall& call) {
  return move_to_pos_str(game, call.receiver, call.args);
}

CommandResult get_center_pos(Game& game, const DispatchCall& call) {
  const std::optional<std::array<float, 3>> centre =
      call.receiver ? reference_center(game, *call.receiver) : std::nullopt;
  // axis_arg returns 0, 1 or 2 for whatever it is given, so the index stays inside the array.
  return number(centre ? (*centre)[axis_arg(call.args)] : 0);
}

CommandResult ccc_in_faction(Game& game, const DispatchCall& call) {
  const std::optional<FormId> faction = arg_form_id(call.args, 0);
  if (!call.receiver || !faction) return number(0);
  // A missing second argument passes as false.
  return number(actor_in_faction(game, *call.receiver, *faction, finite_nonzero(call.args, 1)) ? 1 : 0);
}

// The argument names the killer and may be absent. The answer is 0 in every case and does not tell
// whether the actor died.
CommandResult kill_actor_alt(Game& game, const DispatchCall& call) {
  if (call.receiver) (void)kill_actor(game, *call.receiver, arg_form_id(call.args, 0));
  return number(0);
}

CommandResult ccc_get_distance_command(Game& game, const DispatchCall& call) {
  return call.receiver ? ccc_get_distance(game, *call.receiver, call.args) : number(0);
}

CommandResult refresh_anim_data(Game& game, const DispatchCall& call) {
  // Falls back to the reference the script runs on when there is no receiver, which the other
  // handlers here do not do.
  if (const std::optional<FormId> who = call.receiver ? call.receiver : call.context.self_ref) {
    mark_anim_refresh(game, *who);
    apply_anim_overrides(game, *who);
  }
  return number(0);
}

CommandResult ccc_location_name(Game& game, const DispatchCall& call) {
  return text(call.receiver ? location_name(game, *call.receiver) : std::string());
}

// An actor without a reputation and a call without a receiver both give an empty reference.
CommandResult ccc_get_reputation(Game& game, const DispatchCall& call) {
  return reference(call.receiver ? faction_reputation_of(game, *call.receiver) : std::nullopt);
}

// Array 0 means that the list could not be read. A valid list with no members still gets an array
// of its own, so a script can tell the two apart.
CommandResult list_to_array(Game& game, const DispatchCall& call) {
  const std::optional<FormId> list = arg_form_id(call.args, 0);
  if (!list || !value_is_form_list(1, *list, game.data)) return CommandResult{ScriptValue::array(0)};
  // The cost is charged before the members are gathered, so a call beyond the budget ends without
  // walking the list.
  if (!charge_work(game, form_list_work(game, *list))) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> members;
  for (FormId m : form_list_members(game, *list)) members.push_back(ScriptValue::ref(m));
  return CommandResult{new_array_from_values(game, std::move(members))};
}

// The names that only answer come first, and the module's test relies on that order and on the
// count of 33. A new working command belongs after them. Names are in lower case.
constexpr ModuleCommand COMMANDS[] = {
    {"cccsms", answers_zero},
    {"cccsayto", answers_zero},
    {"ccconload", answers_zero},
    {"cccsetnccs", answers_zero},
    {"cccsetfloat", answers_zero},
    {"cccsettrait", answers_zero},
    {"cccloadnccs", answers_zero},
    {"cccsetstring", answers_zero},
    {"cccsetequipped", answers_zero},
    {"cccsetfollowstate", answers_zero},
    {"cccrunresultscripts", answers_zero},
    {"moveawayfromplayer", answers_zero},
    {"lockequipment", answers_zero},
    {"toggledetectionfix", answers_zero},
    {"toggleignorelockeddoors", answers_zero},
    {"disablescriptedactivate", answers_zero},
    {"cccsavedform", ccc_saved_form},
    {"getteammateusingammo", get_teammate_using_ammo},
    {"setteammateusingammo", set_teammate_using_ammo},
    {"getconditiondamagepenalty", get_condition_damage_penalty},
    {"gethitnode", get_hit_node},
    {"attachlight", attach_light_command},
    {"removelight", remove_light_command},
    {"reftoposstr", ref_to_pos_str},
    {"movetoposstr", move_to_pos_str_command},
    {"getcenterpos", get_center_pos},
    {"cccinfaction", ccc_in_faction},
    {"killactoralt", kill_actor_alt},
    {"cccgetdistance", ccc_get_distance_command},
    {"refreshanimdata", refresh_anim_data},
    {"ccclocationname", ccc_location_name},
    {"cccgetreputation", ccc_get_reputation},
    {"listtoarray", list_to_array},
};
// Packed at compile time from the table itself, so the list of names cannot drift from the
// handlers.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit guarantees that no start-up code is needed, so other static objects can read the names
// whatever the order of initialisation.
constinit const CommandNames CCC_LIGHT_NAMES = PACKED.names();

std::span<const ModuleCommand> ccc_light_command_list() { return COMMANDS; }

// A name outside the table comes back as NotMine and not as 0, so the caller can tell it from an
// answer.
CommandResult ccc_light_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
