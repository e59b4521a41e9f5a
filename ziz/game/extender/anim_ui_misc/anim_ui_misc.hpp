#pragma once
// Entry 11 of the module table: animation, HUD and menu commands of several
// extender plugins, race, casino and world-map commands, and a few command
// name, array and folder utilities. Most of the HUD and menu names touch
// state this game keeps none of and answer fixed values.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {


// A name ending in "_old" is answered as the name without it (every such
// suffix dropped at once), by whichever module takes that name.
script::CommandResult anim_ui_misc_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them (all but the "_old"
// forms).
std::span<const ModuleCommand> anim_ui_misc_command_list();
extern const CommandNames ANIM_UI_MISC_NAMES;

// The run-time casino and face edits of the module and the HUD flags
// it reports. A write replaces the value under the same key.
// The race edits (SetRaceVoice, SetRaceAgeRace) are kept with the game
// data's races, where AgeRace reads them (`race_form_edits`).
struct AnimUiMiscState {
  std::map<std::pair<FormId, std::uint64_t>, std::string> casino_deck_textures;
  std::int8_t new_game_flag = 0;
  std::uint8_t hit_effects_disabled = 0;
  // The corner-message queue: queued count, the end time of the message on
  // show (game clock seconds) and the hold byte.
  std::uint64_t queued_corner_messages = 0;
  double corner_message_end = 0;
  std::uint8_t corner_message_hold = 0;
  friend bool operator==(const AnimUiMiscState&, const AnimUiMiscState&) = default;
};

// The module's state in a game, made on first use.
AnimUiMiscState& anim_ui_misc_state(Game& game);

// A race's voice type (voice) or age race, the script's edit first, then the
// record's VTCK male/female or ONAM/YNAM field; none for 0 or nothing.
std::optional<FormId> race_default_form(const Game& game, FormId race, bool voice, bool second);

}  // namespace ziz::game
