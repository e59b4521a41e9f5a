#pragma once
// What the extender's smaller command modules keep between calls: the
// player's hotkeys, the console's echo and output file, the door-link
// table, the OC tables, the typewriters and the like. It hangs off the
// game and is made the first time a module writes to it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct FrameControllerLoop {
  std::vector<script::ScriptValue> values;  // always made empty
  script::ScriptValue key;
  double period = 0;
  std::uint64_t count = 0;
  double period_again = 0;
  friend bool operator==(const FrameControllerLoop&, const FrameControllerLoop&) = default;
};

// A text written into a tile one character at a time.
struct TypewriterEntry {
  std::string tile_path;
  std::vector<std::uint64_t> reveal_order;  // per character: the step it starts at
  double start = 0;
  double duration = 0;
  double fade = 0;
  bool there_and_back = false;
  bool inverted = false;
  friend bool operator==(const TypewriterEntry&, const TypewriterEntry&) = default;
};

struct ExtenderModuleState {
  // The other-extender commands.
  std::map<FormId, bool> permanence_overrides;      // base -> SetPermanent's flag
  std::set<std::uint16_t> control_keys;             // SetIsControl's keys
  std::map<std::uint64_t, FormId> default_form_edits;  // default-object index -> form
  // (list kind, base) -> ids; kind 7 is an NPC base's leveled spells.
  std::map<std::pair<std::uint32_t, FormId>, std::vector<FormId>> record_list_edits;
  std::array<std::optional<FormId>, 8> hotkeys{};   // slots 1 to 8
  std::array<std::optional<std::uint32_t>, 2> player_ammo_rounds{};
  std::optional<FormId> crosshair_ref_ex;
  // The camera's position and look direction, when a host gave them.
  std::optional<std::array<float, 6>> camera_pose;
  std::int8_t free_camera = 0;
  std::array<std::uint32_t, 2> vats_fields{};
  std::array<bool, 2> vats_flags{};  // as EndVATScam leaves them: 0 then 1
  bool console_echo = false;
  std::optional<std::string> console_output_file;
  // Quest objective targets a script set: (quest, objective) -> references.
  std::map<std::pair<FormId, std::int32_t>, std::vector<FormId>> objective_target_overrides;

  // The small extender commands.
  HashMap<std::string, double> file_crc_cache;  // normalised path -> CRC-32 or -1
  std::optional<std::pair<double, double>> fov_ratio;
  HashMap<std::uint8_t, double> oc_settings;
  std::map<std::tuple<FormId, FormId, std::uint8_t>, double> oc_weapon_states;
  std::vector<FrameControllerLoop> frame_controller_loops;
  bool container_item_transfer = false;
  bool item_quantity_suffix = false;
  bool muzzle_flash_lights = false;
  bool radio_fix = false;
  std::optional<FormId> outgoing_weather;
  std::vector<std::pair<std::string, script::ScriptValue>> tile_scripts;
  std::vector<TypewriterEntry> typewriters;

  // The plugin commands.
  std::map<std::pair<FormId, std::uint8_t>, FormId> recipe_categories;  // (recipe, 0 or 1 for the sub) -> category
  std::vector<FormId> stop_idle_requests;
  std::vector<std::pair<FormId, std::uint8_t>> forced_stop_idle_requests;  // (reference, mode)
  std::array<std::uint8_t, 2> always_run{};
  HashMap<FormId, std::pair<std::uint32_t, FormId>> marker_reputations;  // (present, reputation)
  // The plugin file of the running script, with its extension; the host
  // does not tell it yet, so it stays empty.
  std::string own_plugin;
};

// The game's module state, made when missing; the second is none until then.
ExtenderModuleState& module_state(Game& game);
ExtenderModuleState* module_state_if(Game& game);
const ExtenderModuleState* module_state_if(const Game& game);

}  // namespace ziz::game
