/*
 * Maps the text of a console command to the function that runs it. The lookup walks a constant
 * table from the top and hands back a plain function pointer; the caller then calls it with the
 * game, the selection and the words after the command.
 */
#include "ziz/game/functions/console/commands.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/console/handlers.hpp"

namespace ziz::game {

using namespace console;

// The size 36 is repeated in the header's extern declaration, so a new row changes both. An extra
// row alone does not compile; a missing one leaves a last entry with a null handler.
const std::array<ConsoleCommand, 36> CONSOLE_COMMANDS{{
    {"ShowQuestTargets", show_quest_targets},
    {"MoveToQuestTarget", move_to_quest_target},
    {"ShowQuestStages", show_quest_stages},
    {"ShowQuestVars", show_quest_vars},
    {"ShowVars", show_vars},
    {"ShowQuests", show_quests},
    {"CompleteAllQuestStages", complete_all_quest_stages},
    {"ShowInventory", show_inventory},
    {"GetActorValueInfo", get_actor_value_info},
    {"PickRefByID", pick_ref_by_id},
    {"SetGameSetting", set_game_setting},
    {"SetStringSetting", set_string_setting},
    {"GetINISetting", ini_setting},
    {"SetINISetting", ini_setting},
    {"QuitGame", quit_game},
    {"CloseAllMenus", close_all_menus},
    {"SaveGame", save_game},
    {"LoadGame", load_game},
    {"KillAllActors", kill_all_actors_command},
    {"StartAllQuests", start_all_quests},
    {"ResetDialogueFlags", reset_dialogue_flags},
    {"ResetAllTerminals", reset_all_terminals},
    {"DeleteReference", delete_reference},
    {"ToggleFogOfWar", toggle_fog_of_war},
    {"ShowLockPickMenu", show_lock_pick_menu},
    {"MFG", mfg},
    {"PlaceLocationMarker", place_location_marker},
    {"ClearLocationMarkers", clear_location_markers},
    {"Show1stPerson", show_first_person},
    {"SetVel", set_velocity},
    {"Show", show_global},
    {"PersistentRefCount", persistent_ref_count},
    {"TestRaceSexTerimnal", test_race_sex_terminal},
    {"ClearScreenBlood", clear_screen_blood},
    {"SetDefaultOpen", set_default_open},
    {"ModScale", mod_scale},
}};

std::optional<ConsoleHandler> console_command_by_name(std::string_view name) {
  // A linear scan: with two names equal but for case, the earlier row would win.
  for (const ConsoleCommand& c : CONSOLE_COMMANDS)
    if (iequals(c.name, name)) return c.handler;
  // "set" has no row, so callers handle it before they ask here.
  return std::nullopt;
}

}  // namespace ziz::game
