#pragma once
// The gap filler's interface, audio, quests and scripts: corner messages,
// the Pip-Boy light and the first-person camera, menu mode, hardcore
// tracking, music and radios, the active quest, script snippets and blocks,
// and the answers of the engine patches a script may ask about.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"

namespace ziz::game::gaps {

script::CommandResult message_ex_alt(Game& game, const DispatchCall& call);
script::CommandResult toggle_pip_boy_light(Game& game, const DispatchCall& call);
script::CommandResult toggle_first_person(Game& game, const DispatchCall& call);
script::CommandResult get_active_menu_mode(Game& game, const DispatchCall& call);
script::CommandResult get_hardcore_tracking(Game& game, const DispatchCall& call);
script::CommandResult is_music_playing(Game& game, const DispatchCall& call);
script::CommandResult get_available_radios(Game& game, const DispatchCall& call);
script::CommandResult get_active_quest(Game& game, const DispatchCall& call);
script::CommandResult run_script_snippet(Game& game, const DispatchCall& call);
script::CommandResult has_script_block(Game& game, const DispatchCall& call);

inline constexpr ModuleCommand INTERFACE_COMMANDS[] = {
    {"messageexalt", message_ex_alt},
    {"togglepipboylight", toggle_pip_boy_light},
    {"togglefirstperson", toggle_first_person},
    {"getactivemenumode", get_active_menu_mode},
    {"gethardcoretracking", get_hardcore_tracking},
    {"ismusicplaying", is_music_playing},
    {"stopsoundalt", answer_zero},
    {"getavailableradios", get_available_radios},
    {"getactivequest", get_active_quest},
    {"runscriptsnippet", run_script_snippet},
    {"hasscriptblock", has_script_block},
    {"getcustommapmarker", answer_no_reference},
    {"getislaa", answer_one},
    {"getoptionalpatch", answer_zero},
    {"setoptionalpatch", answer_zero},
};

}  // namespace ziz::game::gaps
