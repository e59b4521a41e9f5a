/*
 * Binds the module's script command names to their bodies and runs them. A call enters through
 * nvse_itr2_commands, is matched by name against the COMMANDS table and reaches its body through
 * the itr2_command wrapper, which judges the receiver and gathers the call into one Itr2Call. The
 * remaining functions are helpers for those bodies: value makers, receiver checks, a type filter
 * for forms and access to the module's state in a game. The packed name list is derived from the
 * same table, so a new row serves both.
 */
#include "ziz/game/extender/itr2/nvse_itr2.hpp"

#include <algorithm>

#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

Itr2State& itr2_state(Game& game) { return game.modules.get<Itr2State>(); }

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }

// The coordinates come first and the extra values follow in order: (1, 0, 0) with 299 and 1 gives
// the five entries 1, 0, 0, 299, 1.
ScriptValue vec3_to_array(Game& game, const Point3& p, std::initializer_list<double> extra) {
  std::vector<ScriptValue> values{num(p[0]), num(p[1]), num(p[2])};
  for (double x : extra) values.push_back(num(x));
  return new_array_from_values(game, std::move(values));
}

bool itr2_actor_reference(const Game& game, FormId id) { return is_actor_receiver(game, id); }

// The actor flag is tested first because it implies a receiver, which the second half
// dereferences.
bool itr2_living_actor(const Itr2Call& call) {
  return call.actor_receiver && !actor_is_dead(call.game, *call.receiver);
}

// Answers the base of a placed reference, or nothing when no form was given or its record is of
// another type. The type is looked up on the clone's source, but the id handed back is the clone's
// own, so callers store and use the clone. An id that does not resolve is judged as it stands.
std::optional<FormId> base_of_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  if (!form) return std::nullopt;
  // A base form stands for itself; a clone has its source's type and stays
  // itself, as the item a script gives or holds.
  const FormId base = resolve_form_id(game, *form).value_or(*form);
  if (!has_record_type(game.data, clone_source(game, base), type)) return std::nullopt;
  return base;
}

namespace {

// A command of the module: the receiver is judged an actor once for the
// command's body.
template <ScriptValue (*F)(Itr2Call&)>
script::CommandResult itr2_command(Game& game, const DispatchCall& call) {
  // The short circuit makes actor true only with a receiver present; bodies rely on that when they
  // dereference call.receiver after testing actor_receiver alone.
  const bool actor = call.receiver && itr2_actor_reference(game, *call.receiver);
  Itr2Call c{game, call.name, call.receiver, actor, call.args};
  return script::CommandResult{F(c)};
}

// Names are lower case, unique and listed from the shortest to the longest. Several rows may share
// a body, which can tell them apart by call.name, as the ground and terrain pairs do. The test
// holds the number of rows, so adding or removing one changes it there as well.
constexpr ModuleCommand COMMANDS[] = {
    {"tap", itr2_command<toggle_all_primitives>},
    {"coca", itr2_command<center_on_cell>},
    {"gesture", itr2_command<gesture>},
    {"fakehit", itr2_command<fake_hit>},
    {"ragdoll", itr2_command<ragdoll>},
    {"forcesay", itr2_command<force_say>},
    {"issaying", itr2_command<is_saying>},
    {"fakehitex", itr2_command<fake_hit>},
    {"duplicate", itr2_command<duplicate>},
    {"fakeimpact", itr2_command<fake_impact>},
    {"refillammo", itr2_command<refill_ammo>},
    {"useaiditem", itr2_command<use_aid_item>},
    {"setracealt", itr2_command<set_race_alt>},
    {"forcereload", itr2_command<force_reload>},
    {"ragdolllimb", itr2_command<ragdoll>},
    {"resurrectall", itr2_command<resurrect_all>},
    {"canpathtoref", itr2_command<can_path_to_ref>},
    {"getpathtoref", itr2_command<path_to_ref>},
    {"movetoground", itr2_command<move_to_ground>},
    {"startnewgame", itr2_command<start_new_game>},
    {"getpathlength", itr2_command<path_length_to>},
    {"movetoterrain", itr2_command<move_to_ground>},
    {"getnthpathnode", itr2_command<nth_path_node>},
    {"getperkblockers", itr2_command<eligibility>},
    {"getperksforform", itr2_command<perks_for_form>},
    {"centeroncellalt", itr2_command<center_on_cell>},
    {"resurrectactorex", itr2_command<resurrect_ex>},
    {"getpathnodecount", itr2_command<path_node_count>},
    {"ispointonnavmesh", itr2_command<point_on_navmesh>},
    {"geteligibleperks", itr2_command<eligible_perks>},
    {"forcecombattarget", itr2_command<force_combat_target>},
    {"isrigidbodyatrest", itr2_command<is_rigid_body_at_rest>},
    {"getperkconditions", itr2_command<perk_conditions>},
    {"getrefexteriordoor", itr2_command<exterior_door>},
    {"getperkeligibility", itr2_command<eligibility>},
    {"getdistancetoground", itr2_command<distance_to_ground>},
    {"getavailablerecipes", itr2_command<available_recipes>},
    {"toggleallprimitives", itr2_command<toggle_all_primitives>},
    {"getpathdistancetoref", itr2_command<path_length_to>},
    {"getdistancetoterrain", itr2_command<distance_to_ground>},
    {"adddialoguetopicentry", itr2_command<add_topic_entry>},
    {"setdialoguetopicorder", itr2_command<set_topic_order>},
    {"setdialoguetopichidden", itr2_command<set_topic_hidden>},
    {"createdetectionsoundat", itr2_command<detection_sound>},
    {"getcoverpointsinradius", itr2_command<cover_in_radius>},
    {"getbestcoverfromthreat", itr2_command<best_cover>},
    {"getrefnextteleportdoor", itr2_command<next_teleport_door>},
    {"getrefssortedbydistance", itr2_command<refs_sorted_by_distance>},
    {"showbartermenublacklist", itr2_command<barter_menu>},
    {"showbartermenuwhitelist", itr2_command<barter_menu>},
    {"gettargetinitiallocation", itr2_command<target_location>},
    {"getdisplayeddialogueinfos", itr2_command<displayed_infos>},
    {"gettargetdetectedlocation", itr2_command<target_location>},
    {"gettargetlastseenlocation", itr2_command<target_location>},
    {"setdialoguetopicentryalpha", itr2_command<set_entry_alpha>},
    {"cleardialoguetopicoverrides", itr2_command<clear_topic_overrides>},
    {"createanonymousdetectionsoundat", itr2_command<detection_sound>},
    {"gettargetlastfullyvisiblelocation", itr2_command<target_location>},
    {"getvisiblecontainerinventorycount", itr2_command<visible_inventory_count>},
};
// The packed size has to be a constant before the names can be packed, hence the two steps over
// the same table, both done at compile time.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit guarantees that the list is ready before dynamic initialisation runs, so it can be
// read from other static initialisers.
constinit const CommandNames NVSE_ITR2_PACKED_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_itr2_command_list() { return COMMANDS; }

// A name that is not in the table, including one that differs only in case, answers NotMine and
// not a failure value.
script::CommandResult nvse_itr2_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
