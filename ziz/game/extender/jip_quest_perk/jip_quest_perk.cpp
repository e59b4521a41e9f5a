/*
 * Binds lower-case command names to their functions in one table and runs a dispatched call
 * against it. A call enters through jip_quest_perk_commands, is matched by run_listed_command, and
 * reaches its function through with_call, which repacks it as a Call. The packed name list is
 * derived from the same table, so a command is added or renamed in COMMANDS alone.
 */
#include "ziz/game/extender/jip_quest_perk/jip_quest_perk.hpp"

#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"

namespace ziz::game {

namespace {

using namespace jip_quest_perk;

// Every command reads the call through the module's own view of it, which
// carries the running script's key for private names.
template <CommandResult (*F)(jip_quest_perk::Call&)>
CommandResult with_call(Game& game, const DispatchCall& dispatched) {
  // Call keeps mod_key as a reference into the dispatched context, so a command must not hold on
  // to its Call after it returns.
  jip_quest_perk::Call call{game, dispatched.name, dispatched.receiver, dispatched.args, dispatched.context.mod_key};
  return F(call);
}

// Several names may share one function: the three variable commands and the three map marker
// commands do, and such a function finds the name it was called by in call.name.
constexpr ModuleCommand COMMANDS[] = {
    {"getquests", with_call<get_quests>},
    {"setstagealt", with_call<set_stage_alt>},
    {"clearactivequest", with_call<clear_active_quest>},
    {"getactiveobjectives", with_call<active_objectives>},
    {"getquestobjectives", with_call<quest_objectives>},
    {"getobjectivetargets", with_call<objective_targets>},
    {"addobjectivetarget", with_call<add_objective_target>},
    {"removeobjectivetarget", with_call<remove_objective_target>},
    {"setobjectiventhtarget", with_call<set_nth_target>},
    {"getobjectivehastarget", with_call<has_target>},
    {"setobjectivetext", with_call<set_objective_text>},
    {"getallperks", with_call<all_perks>},
    {"removeallperks", with_call<remove_all_perks>},
    {"getfactions", with_call<factions>},
    {"getlinkedchildren", with_call<linked_children>},
    {"getenablechildren", with_call<enable_children>},
    {"addscriptvariable", with_call<variable_command>},
    {"hasvariableadded", with_call<variable_command>},
    {"removescriptvariable", with_call<variable_command>},
    {"removealladdedvariables", with_call<remove_all_added>},
    {"setscriptdisabled", with_call<set_script_disabled>},
    {"getscriptdisabled", with_call<get_script_disabled>},
    {"setscripteventdisabled", with_call<set_event_disabled>},
    {"getscripteventdisabled", with_call<get_event_disabled>},
    {"fakescriptevent", with_call<fake_event>},
    {"clearjipsaveddata", with_call<clear_saved_data>},
    {"setrefextradata", with_call<set_extra>},
    {"getrefextradata", with_call<get_extra>},
    {"refhasextradata", with_call<has_extra>},
    {"addrefmapmarker", with_call<map_marker>},
    {"removerefmapmarker", with_call<map_marker>},
    {"refhasmapmarker", with_call<map_marker>},
    {"modlogprint", with_call<mod_log_print>},
    {"readstringfromfile", with_call<read_string>},
    {"writestringtofile", with_call<write_string>},
    {"runbatchscript", with_call<run_batch>},
};
// Worked out at compile time; the size is computed from COMMANDS first because it is a template
// argument.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit rules out run-time initialisation, so static initialisers elsewhere can read the names
// in any order.
constinit const CommandNames JIP_QUEST_PERK_NAMES = PACKED.names();

std::span<const ModuleCommand> jip_quest_perk_command_list() { return COMMANDS; }

script::CommandResult jip_quest_perk_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
