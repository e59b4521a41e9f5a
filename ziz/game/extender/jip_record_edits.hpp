#pragma once
// What the JIP LN record-edit command modules keep beside the record-edit
// overlay: lists that replace a record's own list once a script edited
// them, flags and overrides that are no record field. All of it belongs to
// the running game and is never saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct JipRecordEdits {
  // Weathers, ammunition, impact data and armour.
  std::optional<double> weather_transition_override;
  double armor_condition_penalty = 0;  // the game's own value, in effect without the override
  std::optional<double> armor_condition_penalty_override;
  std::optional<double> damage_to_armor_max_percent_override;
  // The rewritten ammunition-effect and climate-weather lists are the gap
  // filler's (`GapsState`): one table each for every module that edits them.
  HashMap<FormId, std::uint32_t> impact_data_flags;  // the nine flag bits a script last gave

  // Base effects, weapons and actor bases.
  HashMap<FormId, std::uint32_t> excluded_combat_actions;  // reference -> 27 flag bits

  // Sounds and weathers (their numeric traits are the game's trait overrides).
  HashMap<FormId, std::string> sound_file_overrides;
  std::map<std::pair<FormId, std::uint64_t>, FormId> weather_imad_overrides;  // (weather, time)

  // Messages: ToggleCraftingMessages's switch.
  bool crafting_messages_disabled = false;
};

// The modules' edits in a game, made on first use.
JipRecordEdits& jip_record_edits(Game& game);

}  // namespace ziz::game
